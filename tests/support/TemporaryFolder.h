// A folder of a test's own below TMPDIR (or /tmp), removed with everything in it when the test is
// done with it; the files a test puts in it are written by name.
#pragma once
#include <string>

namespace testing_support {

class TemporaryFolder {
  public:
    // Makes a new empty folder; path() is empty when it cannot be made, and nothing is written.
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return path_; }
    // The path of a name below the folder, such as "etc/hostname" or, for a folder that stands
    // for a machine's root, "/etc/hostname"; empty when there is no folder.
    std::string Path(const std::string& name) const;
    // Writes the bytes to the file of that name, making the folders on its way; gives its path,
    // empty when there is no folder.
    std::string Write(const std::string& name, const std::string& bytes) const;

  private:
    std::string path_;
};

}  // namespace testing_support
