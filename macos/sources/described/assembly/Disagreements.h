// Files of one Mac that disagree on what it is: its model and OS version, as each file states
// them, compared file by file, so a person learns that the captures disagree instead of getting
// the answers of a machine that is neither. (Files that state another serial number, UUID or
// primary address are of another Mac, and are never merged with it.)
#pragma once
#include <string>
#include <vector>

#include "macos/sources/described/facts/Imported.h"

namespace macos::described {

class Disagreements {
  public:
    // Compares what the file states with what the earlier files stated, adding one line for each
    // fact it states otherwise than the first earlier file that stated it: "the files disagree on
    // the model: x.txt says MacBookPro8,3, y.txt says MacBookPro18,1". The OS version is compared
    // as far as both files know it (a Darwin version gives no bug-fix number); a build whose version
    // (from the builds table) is not the version stated in its file or an earlier or later one is
    // "the build 11G63 (y.txt:202) is 10.7.5, but x.txt:2 states 10.7.4".
    void Check(const std::string& name, const Imported& file, std::vector<std::string>& warnings);

  private:
    struct Stated {
        std::string file;
        std::string fact;   // "model", "OS version"
        std::string value;  // as the file states it
        bool exact = true;  // false: an OS version without its bug-fix number
        // For the OS version: where it stands ("FILE:LINE"); as the file states it, where it
        // does ("10.7.4"); and the build it came from, where the builds table gave it.
        std::string where, statedVersion, build, buildWhere, buildVersion;
    };
    static Stated Fact(const std::string& file, const char* fact, const std::string& value,
                       bool exact);
    std::vector<Stated> stated_;
};

}  // namespace macos::described
