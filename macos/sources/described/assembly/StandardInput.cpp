/*
 * Takes piped input whole or not at all: a failed read gives the system's error text, and input
 * past the limit is refused instead of being cut short.
 */
#include "macos/sources/described/assembly/StandardInput.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "macos/sources/described/assembly/BoundedRead.h"

namespace macos::described {

std::optional<std::string> ReadBoundedStandardInput(size_t limit, std::string& error) {
    // One byte past the limit tells a larger input.
    std::string text;
    if (!ReadUpTo(STDIN_FILENO, text, limit + 1)) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    if (text.size() > limit) {
        error = LargerThan(limit);
        return std::nullopt;
    }
    return text;
}

}  // namespace macos::described
