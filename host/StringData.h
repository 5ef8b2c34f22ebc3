// The blocks our host hands out through "PluginGetStringData" and takes back through
// "PluginDisposeStringData": a ledger of the blocks still out, so a test can check that every
// record the host filled came back to the host's own dispose service, and that nothing else did.
//
// What follows the counted bytes of a block is the host's choice, as on a real host: by default
// one readable zero byte; a host set to hand out unterminated text puts a non-zero byte there;
// a host set to hand out exactly the counted bytes ends the block at an unreadable page, so a
// reader that looks past the count faults on every build.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct HandedOutBlock {
    std::string name;    // "d1", "d2", ... in order of handing out since the last reset
    std::string string;  // the string the bytes came from, as StringName writes it
    uint32_t encoding = 0;
    const void* bytes = nullptr;
    size_t count = 0;
};

// How a block ends after its counted bytes.
enum class BlockEnd { kZero, kNonZero, kNothing };

// A new block holding the bytes and what the ending puts after them; its address is what the
// record carries.
HandedOutBlock HandOutBlock(std::string_view bytes, const std::string& string, uint32_t encoding,
                            BlockEnd end);
// Takes back the block at that address; false (nothing freed) when the host did not hand it out
// or has taken it back already. Writes the block's name when it was one.
bool TakeBackBlock(const void* bytes, std::string& name);

// The blocks still out, oldest first.
std::vector<HandedOutBlock> LiveStringData();
// Frees every block and restarts the numbering.
void ResetStringData();

}  // namespace host
