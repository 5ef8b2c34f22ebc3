// Strings live in a registry keyed by their record's address, so a handle the host never made is
// recognised and refused rather than dereferenced.
#include "host/HostStrings.h"

#include <map>
#include <memory>
#include <mutex>

namespace host {
namespace {

// The record's address is the handle, and plugins read the leading words by position, so those
// must keep their order and size; new fields belong after them.
struct StringRecord {
    Word header = 0;
    char* buffer = nullptr;  // text at buffer + 1, a zero byte after it
    Word reserved = 0;
    Word length = 0;
    // The host's own bookkeeping, after the words plugins read.
    uint32_t encoding = 0;
    int references = 1;
    int serial = 0;
    std::unique_ptr<char[]> storage;
};

// Guards the registry, its records and the counter. It is not recursive, so a function holding it
// must not call another one that locks it.
std::mutex gLock;
std::map<const void*, std::unique_ptr<StringRecord>> gStrings;
int gSerial = 0;

// Takes no lock itself: the caller must hold gLock, and keep it for as long as it uses the record.
StringRecord* Find(Handle string) {
    auto found = gStrings.find(string);
    return found == gStrings.end() ? nullptr : found->second.get();
}

}  // namespace

Handle NewString(std::string_view bytes, uint32_t encoding) {
    auto record = std::make_unique<StringRecord>();
    // Two extra bytes, one in front of the text and one for the closing zero: "abc" takes 5, with
    // zeros at 0 and 4.
    record->storage = std::make_unique<char[]>(bytes.size() + 2);
    record->buffer = record->storage.get();
    record->buffer[0] = 0;
    if (!bytes.empty()) std::copy(bytes.begin(), bytes.end(), record->buffer + 1);
    record->buffer[bytes.size() + 1] = 0;
    record->length = Word(bytes.size());
    record->encoding = encoding;
    std::lock_guard<std::mutex> hold(gLock);
    record->serial = ++gSerial;
    // Read before the record moves into the map, which empties the pointer; the record itself
    // stays at the same address, so the handle remains its key.
    Handle handle = record.get();
    gStrings.emplace(handle, std::move(record));
    return handle;
}

void Retain(Handle string) {
    std::lock_guard<std::mutex> hold(gLock);
    if (auto record = Find(string)) ++record->references;
}

void Release(Handle string) {
    std::lock_guard<std::mutex> hold(gLock);
    auto found = gStrings.find(string);
    // Erasing destroys the record with its storage, so an address from StoredBytes ends here too.
    // An unknown handle is ignored.
    if (found != gStrings.end() && --found->second->references == 0) gStrings.erase(found);
}

bool IsLiveString(Handle string) {
    std::lock_guard<std::mutex> hold(gLock);
    return Find(string) != nullptr;
}

std::string StringBytes(Handle string) {
    std::lock_guard<std::mutex> hold(gLock);
    auto record = Find(string);
    return record ? std::string(record->buffer + 1, size_t(record->length)) : std::string();
}

size_t StringSize(Handle string) {
    std::lock_guard<std::mutex> hold(gLock);
    auto record = Find(string);
    return record ? size_t(record->length) : 0;
}

const char* StoredBytes(Handle string) {
    std::lock_guard<std::mutex> hold(gLock);
    auto record = Find(string);
    return record ? record->buffer + 1 : nullptr;
}

uint32_t StringEncoding(Handle string) {
    std::lock_guard<std::mutex> hold(gLock);
    auto record = Find(string);
    return record ? record->encoding : 0;
}

void SetStringEncoding(Handle string, uint32_t encoding) {
    std::lock_guard<std::mutex> hold(gLock);
    // Only the tag changes; the stored bytes are not converted.
    if (auto record = Find(string)) record->encoding = encoding;
}

int References(Handle string) {
    std::lock_guard<std::mutex> hold(gLock);
    auto record = Find(string);
    return record ? record->references : 0;
}

std::string StringName(Handle string) {
    if (!string) return "null";
    std::lock_guard<std::mutex> hold(gLock);
    auto record = Find(string);
    return record ? "s" + std::to_string(record->serial) : "unknown";
}

std::vector<std::string> LiveStrings() {
    std::lock_guard<std::mutex> hold(gLock);
    // gStrings is ordered by address, so the names are sorted again by serial, as numbers: s10
    // comes after s9.
    std::map<int, std::string> bySerial;
    for (const auto& entry : gStrings)
        bySerial[entry.second->serial] = "s" + std::to_string(entry.second->serial);
    std::vector<std::string> names;
    for (auto& entry : bySerial) names.push_back(entry.second);
    return names;
}

void ResetStrings() {
    std::lock_guard<std::mutex> hold(gLock);
    gStrings.clear();
    // Restarted only together with the emptied registry, so no two live strings share a serial,
    // which LiveStrings uses as a key.
    gSerial = 0;
}

}  // namespace host
