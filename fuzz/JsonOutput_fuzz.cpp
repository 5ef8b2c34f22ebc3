// Any bytes as a host string in any encoding (the first byte picks it, or the next four give an
// identifier of their own), written as JSON: never a throw or a crash, the document reads back,
// its hex gives back the bytes, an exact text converts back to them, and any text at all goes
// into JSON and printable text without a control character.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/Encodings.h"
#include "cli/JsonOutput.h"
#include "host/TextOutput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint32_t kEncodings[] = {host::kMacRoman, host::kUTF16, host::kASCII,
                                          host::kUTF8,     host::kUTF32, host::kNoEncoding};
    if (size == 0) return 0;
    uint32_t encoding = kEncodings[data[0] % 6];
    size_t skip = 1;
    if (data[0] >= 0xF0 && size >= 5) {
        std::memcpy(&encoding, data + 1, 4);
        skip = 5;
    }
    std::string bytes(reinterpret_cast<const char*>(data + skip), size - skip);

    nlohmann::json value = cli::StringJson(host::StringValue{bytes, encoding});
    nlohmann::json back = nlohmann::json::parse(cli::JsonText(value));
    if (back != value) std::abort();
    const std::string hex = back["hex"].get<std::string>();
    if (hex.size() != bytes.size() * 2) std::abort();
    for (size_t i = 0; i < bytes.size(); ++i)
        if (std::stoul(hex.substr(2 * i, 2), nullptr, 16) != static_cast<unsigned char>(bytes[i]))
            std::abort();
    if (back["exact"].get<bool>()) {
        auto again = host::Convert(back["text"].get<std::string>(), host::kUTF8, encoding);
        if (!again || *again != bytes) std::abort();
    }

    nlohmann::json text = {{"text", cli::TextJson(bytes)}, {"raw", bytes}};
    if (nlohmann::json::parse(cli::JsonText(text))["text"] != text["text"]) std::abort();
    for (unsigned char byte : host::Printable(bytes, true))
        if (byte < 0x20 || byte == 0x7F) std::abort();
    return 0;
}
