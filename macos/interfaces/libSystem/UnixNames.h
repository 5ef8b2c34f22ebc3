// gethostname, answered from the machine model, so the plugin never asks this machine's C
// library directly.
#pragma once
#include <cstddef>

namespace macos {

// Copies the host name into name, with a terminating NUL when there is room for it (a name of
// namelen bytes or more is cut to namelen bytes without one, as BSD systems do). 0 on success;
// -1 with errno EFAULT when the machine has no host name or name is null.
int gethostname(char* name, size_t namelen);

}  // namespace macos
