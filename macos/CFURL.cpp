// File URLs and the one way to read a file: from the files the machine states, else below the
// machine's file-system root, so a test can give the machine files without touching this
// machine's own. A path is checked by its text
// alone: it must be absolute, hold no NUL, and no component may be "..", and it is joined to the
// root component by component, so it cannot name anything outside the root (links inside the
// root are the business of whoever made the root).
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "macos/CFObjects.h"
#include "macos/CallLog.h"
#include "macos/Machine.h"

namespace macos {

struct CFURLObject : CFObject {
    CFURLObject(std::string p, bool directory)
        : CFObject(kCFURLTypeID), path(std::move(p)), isDirectory(directory) {}
    std::string Describe() const override { return "CFURL \"" + path + "\""; }
    bool Equals(const CFObject& other) const override {
        auto& that = static_cast<const CFURLObject&>(other);
        return path == that.path && isDirectory == that.isDirectory;
    }
    std::string path;  // UTF-8, as given
    bool isDirectory;
};

namespace {

// The file below the root that an absolute path names, built from its components so no
// component can start anew at this machine's own root; absent for a path that is not absolute,
// holds a NUL or climbs with "..".
std::optional<std::filesystem::path> BelowRoot(const std::string& root, const std::string& path) {
    if (root.empty() || root[0] != '/') return std::nullopt;  // only an absolute root is a root
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) return std::nullopt;
    std::filesystem::path file(root);
    size_t start = 1;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string component = path.substr(start, end - start);
        if (component == "..") return std::nullopt;
        if (!component.empty() && component != ".") file /= component;
        start = end + 1;
    }
    return file;
}

// The path as the machine's stated files are keyed: its components joined by single "/", with
// "." left out; empty (matching no file) when it is not absolute, holds a NUL or climbs with "..".
std::string StatedFilePath(const std::string& path) {
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) return {};
    std::string normal;
    size_t start = 1;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string component = path.substr(start, end - start);
        if (component == "..") return {};
        if (!component.empty() && component != ".") normal += "/" + component;
        start = end + 1;
    }
    return normal;
}

// The file's bytes, or the error code of the failed read.
SInt32 ReadBelowRoot(const std::string& root, const std::string& path, std::string& bytes) {
    auto below = BelowRoot(root, path);
    if (!below) return kCFURLUnknownError;
    const std::filesystem::path& file = *below;
    std::error_code error;
    auto status = std::filesystem::status(file, error);
    if (status.type() == std::filesystem::file_type::not_found) return kCFURLResourceNotFoundError;
    if (error || status.type() != std::filesystem::file_type::regular) return kCFURLUnknownError;
    std::ifstream in(file, std::ios::binary);
    if (!in) return kCFURLUnknownError;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return in.bad() ? kCFURLUnknownError : 0;
}

}  // namespace

CFTypeID CFURLGetTypeID() { return kCFURLTypeID; }

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath,
                                       CFURLPathStyle pathStyle, Boolean isDirectory) {
    if (!CheckedAs<CFStringObject>(filePath, kCFStringTypeID, "CFURLCreateWithFileSystemPath"))
        return nullptr;
    if (pathStyle != kCFURLPOSIXPathStyle) {
        RecordMisuse("CFURLCreateWithFileSystemPath with a path style other than POSIX");
        return nullptr;
    }
    std::string path = CFStringText(filePath);
    if (path.empty()) return nullptr;
    return Adopt(new CFURLObject(path, isDirectory != 0));
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle pathStyle) {
    auto object = CheckedAs<CFURLObject>(url, kCFURLTypeID, "CFURLCopyFileSystemPath");
    if (!object) return nullptr;
    if (pathStyle != kCFURLPOSIXPathStyle) {
        RecordMisuse("CFURLCopyFileSystemPath with a path style other than POSIX");
        return nullptr;
    }
    return CFStringFromText(object->path);
}

Boolean CFURLCreateDataAndPropertiesFromResource(CFAllocatorRef, CFURLRef url,
                                                 CFDataRef* resourceData,
                                                 CFDictionaryRef* properties, CFArrayRef,
                                                 SInt32* errorCode) {
    auto object =
        CheckedAs<CFURLObject>(url, kCFURLTypeID, "CFURLCreateDataAndPropertiesFromResource");
    RecordCall("CFURLCreateDataAndPropertiesFromResource(" +
               (object ? "\"" + object->path + "\"" : std::string("null")) + ")");
    if (properties) *properties = nullptr;
    SInt32 result = kCFURLUnknownError;
    std::string bytes;
    if (object && !object->isDirectory) {
        auto machine = CurrentMachine();
        auto stated = machine->files.find(StatedFilePath(object->path));
        if (stated != machine->files.end()) {
            bytes = stated->second;
            result = 0;
        } else if (machine->fileSystemRoot)
            result = ReadBelowRoot(*machine->fileSystemRoot, object->path, bytes);
    }
    if (result == 0 && resourceData)
        *resourceData =
            CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bytes.data()),
                         CFIndex(bytes.size()));
    if (errorCode) *errorCode = result;
    return result == 0;
}

}  // namespace macos
