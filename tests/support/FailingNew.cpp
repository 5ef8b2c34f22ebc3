/*
 * Replaces the program's global operator new and delete with malloc and free, and refuses
 * allocations by caller. Each operator new passes its return address to Allocate, which compares
 * the code object holding that address with the armed one. FailingNewInPlugin arms and disarms
 * through one shared atomic base, so only one instance should be alive at a time.
 */
#include "tests/support/FailingNew.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// The base address of the plugin whose allocations fail; null while disarmed.
std::atomic<const void*> gFailingBase{nullptr};
std::atomic<int> gRefused{0};

// Two addresses in the same loaded object give the same base; an address in none gives null, which
// as a failing base means disarmed.
const void* BaseOf(const void* address) {
    Dl_info info;
    return dladdr(address, &info) ? info.dli_fbase : nullptr;
}

void* Allocate(size_t size, const void* caller) {
    const void* failing = gFailingBase.load(std::memory_order_acquire);
    if (failing && BaseOf(caller) == failing) {
        gRefused.fetch_add(1);
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would pass for a full heap, so a request for zero bytes
    // takes one.
    void* block = std::malloc(size ? size : 1);
    if (!block) throw std::bad_alloc();
    return block;
}

}  // namespace

// Every replaceable form but the aligned ones (which keep their own pair), so that whatever one
// form allocates another frees on the same heap.
void* operator new(size_t size) { return Allocate(size, __builtin_return_address(0)); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        // The return address has to be read here in the operator: inside Allocate it would point
        // into this program and never match the plugin.
        return Allocate(size, __builtin_return_address(0));
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size, __builtin_return_address(0));
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void* operator new[](size_t size) { return Allocate(size, __builtin_return_address(0)); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }

namespace testing_support {

FailingNewInPlugin::FailingNewInPlugin(const void* inPlugin) {
    gRefused.store(0);
    // The count is cleared before the base is published, so a refusal under the new base is not
    // wiped out.
    gFailingBase.store(BaseOf(inPlugin), std::memory_order_release);
}

FailingNewInPlugin::~FailingNewInPlugin() { gFailingBase.store(nullptr, std::memory_order_release); }

int FailingNewInPlugin::Refused() { return gRefused.load(); }

}  // namespace testing_support
