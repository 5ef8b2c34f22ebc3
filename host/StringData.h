// The blocks our host hands out through "PluginGetStringData" and takes back through
// "PluginDisposeStringData": a ledger of the blocks still out, so a test can check that every
// record the host filled came back to the host's own dispose service, and that nothing else did.
//
// The contract every block keeps: the counted bytes, then one more readable byte. That byte is 0
// (the text is terminated in place) unless the host was set to hand out unterminated text, when
// it is a non-zero byte a reader must not take for a terminator.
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

// A new block holding the bytes and the byte after them; its address is what the record carries.
HandedOutBlock HandOutBlock(std::string_view bytes, const std::string& string, uint32_t encoding,
                            bool terminated);
// Takes back the block at that address; false (nothing freed) when the host did not hand it out
// or has taken it back already. Writes the block's name when it was one.
bool TakeBackBlock(const void* bytes, std::string& name);

// The blocks still out, oldest first.
std::vector<HandedOutBlock> LiveStringData();
// Frees every block and restarts the numbering.
void ResetStringData();

}  // namespace host
