// Resolving a path below a root directory in one step that cannot leave it, and opening what it
// names without opening it for reading, so its type can be checked before anything is opened.
// The kernel resolves it (openat2 with RESOLVE_IN_ROOT and RESOLVE_NO_MAGICLINKS) where it can;
// elsewhere a walk of O_PATH descriptors does, one component at a time, each opened relative to
// the last. Either way a directory swapped for a link while the path is resolved cannot lead out
// of the root: an absolute link starts again at the root, ".." stops at it, and the link a /proc
// entry would jump through is not followed.
#pragma once
#include <string>

namespace macos {

// An O_PATH descriptor of what the absolute path names below the root (a directory's
// descriptor), links followed inside the root; -1 on failure, with notFound set when a component
// is missing. The path must be absolute and hold no NUL.
int OpenPathBelow(int rootFd, const std::string& path, bool& notFound);
// The same, by the walk alone, whatever the kernel offers.
int WalkPathBelow(int rootFd, const std::string& path, bool& notFound);

// A descriptor for reading the file an O_PATH descriptor holds, opened through /proc/self/fd so
// it is the same file whatever happened to its name since; -1 (errno set) when it cannot be.
int ReopenForReading(int pathFd);

}  // namespace macos
