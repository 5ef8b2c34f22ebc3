// The one way this layer reads a file: below a root directory that stands for the file-system
// root, bounded, and of regular files only, so that a FIFO, a device or a link to one is a failed
// read and never a hang, and no file, however large, is held whole beyond its limit. The type is
// checked on a descriptor that opens nothing (O_PATH) before the file is opened for reading, so a
// device is never opened at all; the file is then opened through /proc/self/fd.
// For the root "/" paths are this machine's own; for any other root every component is resolved
// inside it in one step (macos/files/PathBelow.h), links included (an absolute link starts again at the
// root, ".." stops at it), so no path leads out of the root, even while the tree changes.
#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace macos {

enum class FileResult { Read, NotFound, Refused };

// The bytes of the regular file at the absolute path below the root, at most `limit` of them: a
// larger file is refused, not cut short. The root must be an absolute path; the path must be
// absolute and hold no NUL.
FileResult ReadFileBelow(const std::string& root, const std::string& path, size_t limit,
                         std::string& bytes);
// The same, absent on any failure.
std::optional<std::string> ReadFileBelow(const std::string& root, const std::string& path,
                                         size_t limit);
// The first bytes of the regular file, at most `limit` of them: a larger file is cut short, not
// refused, and the kernel makes no more of a generated file than is read. Absent on any failure.
std::optional<std::string> ReadFileStartBelow(const std::string& root, const std::string& path,
                                              size_t limit);
// Hands each line of the regular file below the root (without its line end) to `each`, in order,
// holding at most the first `lineLimit` bytes of a line (`whole` false when more followed) and
// reading at most `limit` bytes in all; `each` answers false to stop. A file larger than the limit
// is refused after the lines read so far.
using EachLine = std::function<bool(std::string_view line, bool whole)>;
FileResult ReadLinesBelow(const std::string& root, const std::string& path, size_t lineLimit,
                          size_t limit, const EachLine& each);
// Hands each name in a directory below the root to `each` (in the directory's order, without "."
// and ".."), which answers false to stop; false when the directory cannot be read or holds more
// than `limit` names, so a caller that must count every name knows when it could not.
using EachName = std::function<bool(std::string_view name)>;
bool EachNameBelow(const std::string& root, const std::string& path, size_t limit,
                   const EachName& each);
// The names in a directory below the root, sorted; empty when it cannot be read or holds more
// than `limit` names.
std::vector<std::string> ListDirectoryBelow(const std::string& root, const std::string& path,
                                            size_t limit = 65536);
// Whether anything (of any kind) is at the path below the root.
bool ExistsBelow(const std::string& root, const std::string& path);

}  // namespace macos
