// The ledger of live objects and the calls every object answers.
#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "macos/interfaces/CoreFoundation/CFObjects.h"

namespace macos {
namespace {

// An object counts as alive exactly as long as it has a row in the ledger.
struct Entry {
    long references;
    unsigned long serial;  // order of creation, for a stable ledger
    // Retain and release leave the count of such an object alone, so it stays at 1.
    bool immortal;
};

// Constants of other files enter the ledger during static initialisation, so it is built on
// first use.
struct Ledger {
    // Not recursive: code that holds it must not call CFRetain, CFRelease, Checked or
    // RecordMisuse, which lock it themselves. That is why the functions below push onto misuses
    // directly while they hold it.
    std::mutex lock;
    std::unordered_map<const CFObject*, Entry> objects;
    unsigned long serial = 0;
    std::vector<std::string> misuses;
};
Ledger& TheLedger() {
    static Ledger* ledger = new Ledger;  // never destroyed: constants outlive every other static
    return *ledger;
}

const void* RetainValue(CFAllocatorRef, const void* value) { return CFRetain(value); }
void ReleaseValue(CFAllocatorRef, const void* value) { CFRelease(value); }
Boolean EqualValues(const void* a, const void* b) { return CFEqual(a, b); }
CFHashCode HashValue(const void* value) { return CFHash(value); }

}  // namespace

const CFAllocatorRef kCFAllocatorDefault = nullptr;
// A marker address with no object behind it, so it must not be dereferenced.
const CFAllocatorRef kCFAllocatorSystemDefault =
    reinterpret_cast<CFAllocatorRef>(uintptr_t(0x5EED));

// The address of this table matters as well as its content: CFDictionaryCreateMutable recognises
// the standard callbacks by comparing pointers and does not call the functions through the table.
const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {0,       RetainValue, ReleaseValue,
                                                                nullptr, EqualValues, HashValue};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0, RetainValue, ReleaseValue,
                                                                    nullptr, EqualValues};

void AdoptObject(CFObject* object) {
    std::lock_guard<std::mutex> hold(TheLedger().lock);
    // Assigning overwrites whatever row the address had. A freed object's row is already gone, so
    // a new object at a reused address starts afresh with one reference.
    TheLedger().objects[object] = {1, ++TheLedger().serial, false};
}

void MakeImmortal(CFObject* object) {
    std::lock_guard<std::mutex> hold(TheLedger().lock);
    TheLedger().objects[object] = {1, ++TheLedger().serial, true};
}

void RecordMisuse(std::string what) {
    std::lock_guard<std::mutex> hold(TheLedger().lock);
    TheLedger().misuses.push_back(std::move(what));
}

// The result carries no new reference, so the caller must keep the object alive while using it.
const CFObject* Checked(CFTypeRef ref, CFTypeID type, const char* call) {
    auto object = static_cast<const CFObject*>(ref);
    {
        std::lock_guard<std::mutex> hold(TheLedger().lock);
        // The order of the tests matters: typeID is read only once the ledger has shown the object
        // to be alive, so a stale pointer is looked up but not dereferenced.
        if (ref && TheLedger().objects.count(object) && object->typeID == type) return object;
    }
    // The inner block has released the lock by now; RecordMisuse takes it again and would deadlock
    // inside the block.
    RecordMisuse(std::string(call) +
                 (ref ? " of an object not alive or of another type" : " of null"));
    return nullptr;
}

CFTypeRef CFRetain(CFTypeRef ref) {
    std::lock_guard<std::mutex> hold(TheLedger().lock);
    auto found = TheLedger().objects.find(static_cast<const CFObject*>(ref));
    if (found == TheLedger().objects.end()) {
        TheLedger().misuses.push_back(ref ? "CFRetain of an object not alive" : "CFRetain of null");
        // The reference goes back unchanged even after a misuse, so a caller cannot tell from the
        // result that nothing was retained.
        return ref;
    }
    if (!found->second.immortal) ++found->second.references;
    return ref;
}

void CFRelease(CFTypeRef ref) {
    auto object = static_cast<const CFObject*>(ref);
    {
        std::lock_guard<std::mutex> hold(TheLedger().lock);
        auto found = TheLedger().objects.find(object);
        if (found == TheLedger().objects.end()) {
            TheLedger().misuses.push_back(ref ? "CFRelease of an object not alive"
                                              : "CFRelease of null");
            return;
        }
        // The first test keeps a constant's count from being lowered. Otherwise a count of 2 drops
        // to 1 and returns, while a count of 1 drops to 0 and goes on to be freed.
        if (found->second.immortal || --found->second.references > 0) return;
        // The row goes before the object does, so from here on the address is reported as not
        // alive.
        TheLedger().objects.erase(found);
    }
    // Outside the lock: an object's destructor releases what it holds.
    delete object;
}

// Unlike CFRetain, a null or dead reference is no misuse here and gives 0; a constant gives 1.
CFIndex CFGetRetainCount(CFTypeRef ref) {
    std::lock_guard<std::mutex> hold(TheLedger().lock);
    auto found = TheLedger().objects.find(static_cast<const CFObject*>(ref));
    return found == TheLedger().objects.end() ? 0 : found->second.references;
}

CFTypeID CFGetTypeID(CFTypeRef ref) {
    std::lock_guard<std::mutex> hold(TheLedger().lock);
    auto object = static_cast<const CFObject*>(ref);
    if (!TheLedger().objects.count(object)) {
        TheLedger().misuses.push_back(ref ? "CFGetTypeID of an object not alive"
                                          : "CFGetTypeID of null");
        return 0;
    }
    return object->typeID;
}

// The ledger is not consulted, so both references must be alive. Comparing the types first is what
// lets each Equals override cast its argument without a check.
Boolean CFEqual(CFTypeRef a, CFTypeRef b) {
    if (a == b) return true;
    if (!a || !b) return false;
    auto x = static_cast<const CFObject*>(a);
    auto y = static_cast<const CFObject*>(b);
    return x->typeID == y->typeID && x->Equals(*y);
}

CFHashCode CFHash(CFTypeRef ref) { return ref ? static_cast<const CFObject*>(ref)->Hash() : 0; }

// Describe runs with the lock held, so an override must not retain, release or check any object.
std::vector<std::string> LiveCFObjects() {
    std::lock_guard<std::mutex> hold(TheLedger().lock);
    std::vector<std::pair<unsigned long, std::string>> live;
    for (const auto& [object, entry] : TheLedger().objects)
        if (!entry.immortal) live.emplace_back(entry.serial, object->Describe());
    // The map has no order of its own. Serials are unique, so they alone decide the order and the
    // text is never compared.
    std::sort(live.begin(), live.end());
    std::vector<std::string> lines;
    for (auto& item : live) lines.push_back(std::move(item.second));
    return lines;
}

std::vector<std::string> TakeCFMisuses() {
    std::lock_guard<std::mutex> hold(TheLedger().lock);
    std::vector<std::string> misuses;
    // The swap empties the ledger's list under the same lock, so each misuse is handed out once.
    misuses.swap(TheLedger().misuses);
    return misuses;
}

}  // namespace macos
