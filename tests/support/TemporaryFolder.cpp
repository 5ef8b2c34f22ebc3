#include "tests/support/TemporaryFolder.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/Files.h"

namespace testing_support {

TemporaryFolder::TemporaryFolder() {
    const char* directory = std::getenv("TMPDIR");
    std::string pattern = std::string(directory && *directory ? directory : "/tmp") + "/sitqx-test-XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

// An empty path_ gives no path at all, so a name such as "/etc/hostname" never reaches this
// machine's own file.
std::string TemporaryFolder::Path(const std::string& name) const {
    if (path_.empty()) return "";
    return path_ + (name.rfind('/', 0) == 0 ? "" : "/") + name;
}

std::string TemporaryFolder::Write(const std::string& name, const std::string& bytes) const {
    std::string file = Path(name);
    if (file.empty()) return file;
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ignored);
    WriteFile(file, bytes);
    return file;
}

}  // namespace testing_support
