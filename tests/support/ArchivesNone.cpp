// Archives in a build without libarchive: none can be made, and the tests that need one skip.
#include "tests/support/Archives.h"

namespace testing_support {

bool CanMakeArchives() { return false; }

std::string MakeArchive(const std::string&, const std::vector<ArchiveMember>&) { return ""; }

}  // namespace testing_support
