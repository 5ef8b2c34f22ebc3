// The fallback takes its blocks from malloc and gives them back with free, on the heap the frame's
// allocation pair uses; it never hands one of them to the host.
#include "frame/StringData.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "frame/HostServices.h"
#include "frame/StringBuild.h"

namespace {

typedef int32_t (*LenBFn)(REALstring);

const char* const kLenBDeclaration = "LenB( s as string ) as integer";

// "LenB" has a cache slot of its own, filled the same way as a service's: only by a successful
// lookup, so while the host lacks the method every call asks again.
std::atomic<LenBFn> gLenBMethod{nullptr};

LenBFn LenBMethod() {
    LenBFn fn = gLenBMethod.load(std::memory_order_acquire);
    if (fn) return fn;
    fn = reinterpret_cast<LenBFn>(REALLoadFrameworkMethod(kLenBDeclaration));
    if (fn) gLenBMethod.store(fn, std::memory_order_release);
    return fn;
}

// A malloc block of the string's n stored bytes and four zeros; null when the count is negative,
// the bytes cannot be found, or the heap has no room.
void* CopyOfStoredBytes(REALstring string, StringGetCStringFn getCString, LenBFn lenB,
                        int32_t& count) {
    int32_t n = lenB(string);
    if (n < 0) return nullptr;
    void* block = std::malloc(size_t(n) + 4);
    if (!block) return nullptr;
    const char* stored = getCString(string);
    if (!stored && n > 0) {
        std::free(block);
        return nullptr;
    }
    if (n > 0) std::memcpy(block, stored, size_t(n));
    std::memset(static_cast<char*>(block) + n, 0, 4);
    count = n;
    return block;
}

// The blocks the fallback has handed out and not yet taken back, so that a record goes back the
// way it was filled even when the host gains or loses its string-data service in between.
std::mutex gFallbackBlocksLock;
std::set<const void*> gFallbackBlocks;

// False when there is no room to note it. The one place the frame's code can meet an exception
// (the set's node), caught here so that none reaches the host.
bool NoteFallbackBlock(const void* block) {
    std::lock_guard<std::mutex> hold(gFallbackBlocksLock);
    try {
        gFallbackBlocks.insert(block);
    } catch (...) {
        return false;
    }
    return true;
}

// Whether the block is one of the fallback's; it is forgotten when forget is set.
bool IsFallbackBlock(const void* block, bool forget) {
    std::lock_guard<std::mutex> hold(gFallbackBlocksLock);
    auto found = gFallbackBlocks.find(block);
    if (found == gFallbackBlocks.end()) return false;
    if (forget) gFallbackBlocks.erase(found);
    return true;
}

}  // namespace

void* REALLoadFrameworkMethod(const char* declaration) {
    auto load = gLoadGlobalMethodService.Get();
    return load ? load(nullptr, declaration) : nullptr;
}

int32_t GetStringDataWithoutService(REALstring string, uint32_t encoding, REALstringData* record) {
    StringGetCStringFn getCString = gStringGetCStringService.Get();
    LenBFn lenB = LenBMethod();
    if (!getCString || !lenB || !string || !record) return 0;

    REALstring source = string;
    REALstring converted = nullptr;
    if (encoding != kREALEncodingNone && REALGetStringEncoding(string) != encoding) {
        converted = REALConvertString(string, encoding);
        if (!converted) return 0;
        source = converted;
    }
    int32_t count = 0;
    void* block = CopyOfStoredBytes(source, getCString, lenB, count);
    if (converted) REALUnlockString(converted);
    // A failed malloc is a failure like any other: 0, and the record as it was.
    if (!block) return 0;
    // A block that cannot be noted could not be told from the host's when it comes back, so it is
    // not handed out: freed, and a failure like a failed malloc.
    if (!NoteFallbackBlock(block)) {
        std::free(block);
        return 0;
    }
    record->data = block;
    record->length = count;
    record->encoding = REALword(encoding);
    return 1;
}

StringDataSource FillStringData(REALstring string, uint32_t encoding, REALstringData* record) {
    if (auto fn = gGetStringDataService.Get())
        return fn(string, encoding, record) ? StringDataSource::kHost : StringDataSource::kNone;
    return GetStringDataWithoutService(string, encoding, record) ? StringDataSource::kFallback
                                                                 : StringDataSource::kNone;
}

void ReleaseStringData(StringDataSource source, REALstringData* record) {
    switch (source) {
        case StringDataSource::kNone:
            return;
        case StringDataSource::kHost:
            // A host that fills records but cannot take them back keeps its block: it was never
            // ours to free.
            if (auto fn = gDisposeStringDataService.Get()) fn(record);
            return;
        case StringDataSource::kFallback:
            IsFallbackBlock(record->data, true);
            std::free(const_cast<void*>(record->data));
            return;
    }
}

int32_t REALGetStringData(REALstring string, uint32_t encoding, REALstringData* record) {
    return FillStringData(string, encoding, record) != StringDataSource::kNone;
}

void REALDisposeStringData(REALstringData* record) {
    ReleaseStringData(IsFallbackBlock(record->data, false) ? StringDataSource::kFallback
                                                           : StringDataSource::kHost,
                      record);
}
