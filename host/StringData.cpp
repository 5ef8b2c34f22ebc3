// Blocks are kept by address, so a block the host never handed out is recognised and refused
// rather than freed.
#include "host/StringData.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace host {
namespace {

// The pages of a block that ends at an unreadable page: the counted bytes sit just before it.
struct GuardedPages {
    void* start = nullptr;
    size_t size = 0;
    GuardedPages() = default;
    GuardedPages(const GuardedPages&) = delete;
    GuardedPages& operator=(const GuardedPages&) = delete;
    GuardedPages(GuardedPages&& other) noexcept : start(other.start), size(other.size) {
        other.start = nullptr;
    }
    ~GuardedPages() {
        if (start) munmap(start, size);
    }
};

struct Block {
    HandedOutBlock facts;
    int serial = 0;
    std::unique_ptr<char[]> storage;
    GuardedPages pages;
};

// The address of count bytes that end where an unreadable page begins; null when the pages
// cannot be had.
char* GuardedBytes(size_t count, GuardedPages& pages) {
    size_t page = size_t(sysconf(_SC_PAGESIZE));
    size_t readable = (count + page - 1) / page * page;
    void* start = mmap(nullptr, readable + page, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) return nullptr;
    pages.start = start;
    pages.size = readable + page;
    char* guard = static_cast<char*>(start) + readable;
    if (mprotect(guard, page, PROT_NONE) != 0) return nullptr;
    return guard - count;
}

std::mutex gLock;
std::map<const void*, Block> gBlocks;
int gSerial = 0;

// The byte after the counted bytes of an unterminated block.
constexpr char kNotATerminator = char(0xFF);

}  // namespace

HandedOutBlock HandOutBlock(std::string_view bytes, const std::string& string, uint32_t encoding,
                            BlockEnd end) {
    Block block;
    char* at = nullptr;
    if (end == BlockEnd::kNothing) at = GuardedBytes(bytes.size(), block.pages);
    if (!at) {
        // Without guard pages the block still ends in a byte no reader may take for a terminator.
        if (end == BlockEnd::kNothing) end = BlockEnd::kNonZero;
        block.storage = std::make_unique<char[]>(bytes.size() + 1);
        at = block.storage.get();
        at[bytes.size()] = end == BlockEnd::kZero ? 0 : kNotATerminator;
    }
    std::copy(bytes.begin(), bytes.end(), at);
    block.facts.string = string;
    block.facts.encoding = encoding;
    block.facts.bytes = at;
    block.facts.count = bytes.size();
    std::lock_guard<std::mutex> hold(gLock);
    block.serial = ++gSerial;
    block.facts.name = "d" + std::to_string(block.serial);
    const void* key = block.facts.bytes;
    return gBlocks.emplace(key, std::move(block)).first->second.facts;
}

bool TakeBackBlock(const void* bytes, std::string& name) {
    std::lock_guard<std::mutex> hold(gLock);
    auto found = gBlocks.find(bytes);
    if (found == gBlocks.end()) return false;
    name = found->second.facts.name;
    gBlocks.erase(found);
    return true;
}

std::vector<HandedOutBlock> LiveStringData() {
    std::lock_guard<std::mutex> hold(gLock);
    std::map<int, HandedOutBlock> bySerial;
    for (const auto& entry : gBlocks) bySerial[entry.second.serial] = entry.second.facts;
    std::vector<HandedOutBlock> blocks;
    for (auto& entry : bySerial) blocks.push_back(entry.second);
    return blocks;
}

void ResetStringData() {
    std::lock_guard<std::mutex> hold(gLock);
    gBlocks.clear();
    gSerial = 0;
}

}  // namespace host
