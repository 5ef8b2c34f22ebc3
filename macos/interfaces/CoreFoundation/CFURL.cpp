// File URLs and reading a resource: from the files the machine states, else below the machine's
// file-system root, so a test can give the machine files without touching this machine's own, and
// only as the file access of this layer allows (regular files, bounded, never blocking, nothing
// outside the root).
#include <optional>

#include "macos/interfaces/CoreFoundation/CFObjects.h"
#include "macos/model/CallLog.h"
#include "macos/files/FileAccess.h"
#include "macos/model/Machine.h"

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

// A path is taken as it was written: absolute, no NUL, no ".." component (a path that climbs is
// refused, not resolved). Accepted, it is its components joined by single "/", "." left out, as
// the machine's stated files are keyed; within the root, links are resolved inside it.
std::optional<std::string> AcceptedPath(const std::string& path) {
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) return std::nullopt;
    std::string normal;
    size_t start = 1;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string component = path.substr(start, end - start);
        if (component == "..") return std::nullopt;
        if (!component.empty() && component != ".") normal += "/" + component;
        start = end + 1;
    }
    return normal.empty() ? "/" : normal;
}

// The largest resource read: far above any property list the system keeps.
constexpr size_t kResourceLimit = 4 << 20;

// The file's bytes, or the error code of the failed read.
SInt32 ReadBelowRoot(const std::string& root, const std::string& path, std::string& bytes) {
    if (root.empty() || root[0] != '/') return kCFURLUnknownError;  // only an absolute root is one
    switch (ReadFileBelow(root, path, kResourceLimit, bytes)) {
        case FileResult::Read:
            return 0;
        case FileResult::NotFound:
            return kCFURLResourceNotFoundError;
        case FileResult::Refused:
            break;
    }
    return kCFURLUnknownError;
}

}  // namespace

CFTypeID CFURLGetTypeID() { return kCFURLTypeID; }

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath,
                                       CFURLPathStyle pathStyle, Boolean isDirectory) {
    RecordCall([&] {
        bool text =
            filePath && CFGetRetainCount(filePath) && CFGetTypeID(filePath) == kCFStringTypeID;
        return "CFURLCreateWithFileSystemPath(" +
               (text ? "\"" + CFStringText(filePath) + "\"" : std::string("null")) + ")";
    });
    if (FailsOnRequest("CFURLCreateWithFileSystemPath")) return nullptr;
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
    RecordCall([&] {
        return "CFURLCreateDataAndPropertiesFromResource(" +
               (object ? "\"" + object->path + "\"" : std::string("null")) + ")";
    });
    if (properties) *properties = nullptr;
    SInt32 result = kCFURLUnknownError;
    std::string bytes;
    bool failing = FailsOnRequest("CFURLCreateDataAndPropertiesFromResource");
    auto path =
        object && !object->isDirectory && !failing ? AcceptedPath(object->path) : std::nullopt;
    if (path) {
        auto machine = CurrentMachine(Facts::Files);
        auto stated = machine->files.find(*path);
        if (stated != machine->files.end()) {
            bytes = stated->second;
            result = 0;
        } else if (machine->fileSystemRoot) {
            result = ReadBelowRoot(*machine->fileSystemRoot, *path, bytes);
        }
    }
    if (result == 0 && resourceData)
        *resourceData =
            CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bytes.data()),
                         CFIndex(bytes.size()));
    if (errorCode) *errorCode = result;
    return result == 0;
}

}  // namespace macos
