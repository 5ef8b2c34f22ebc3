// Blocks are kept by address, so a block the host never handed out is recognised and refused
// rather than freed.
#include "host/StringData.h"

#include <map>
#include <memory>
#include <mutex>

namespace host {
namespace {

struct Block {
    HandedOutBlock facts;
    int serial = 0;
    std::unique_ptr<char[]> storage;
};

std::mutex gLock;
std::map<const void*, Block> gBlocks;
int gSerial = 0;

// The byte after the counted bytes of an unterminated block.
constexpr char kNotATerminator = char(0xFF);

}  // namespace

HandedOutBlock HandOutBlock(std::string_view bytes, const std::string& string, uint32_t encoding,
                            bool terminated) {
    Block block;
    block.storage = std::make_unique<char[]>(bytes.size() + 1);
    std::copy(bytes.begin(), bytes.end(), block.storage.get());
    block.storage[bytes.size()] = terminated ? 0 : kNotATerminator;
    block.facts.string = string;
    block.facts.encoding = encoding;
    block.facts.bytes = block.storage.get();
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
