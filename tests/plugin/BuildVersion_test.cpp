// The OS version a Mac's stated build gives, as plugin-host answers it from captures: the builds
// table's exact version where no capture states a version, a stated version winning over it, the
// Darwin version kept for a build the table does not hold or gives two versions, a warning naming
// both lines where a build and a stated version disagree, and --explain naming the build's line
// and the table's row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Captures.h"
#include "tests/support/Commands.h"
#include "tests/support/PluginHost.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using testing_support::CapturePath;
using testing_support::CommandResult;
using testing_support::Quoted;
using testing_support::RunCommand;
using testing_support::TemporaryFolder;

using Outcome = testing_support::ProgramRun;
// The arguments are one string for the command line, so callers quote the paths in it. The outcome
// keeps standard output and standard error apart, which lets the tests compare each on its own.
Outcome PluginHost(const std::string& arguments) {
    return testing_support::RunProgram(testing_support::PluginHostCommand(arguments));
}

// A file of a case: a shared capture by name, or made-up text written as a.txt, b.txt, ...
struct File {
    // One of the two is filled: an empty capture tells Machines to write the text to a file of its
    // own.
    std::string capture, text;
};
File Capture(const std::string& name) { return {name, ""}; }
File Text(const std::string& text) { return {"", text}; }

// The --machine arguments of the files, and their paths in order.
std::string Machines(const TemporaryFolder& folder, const std::vector<File>& files,
                     std::vector<std::string>& paths) {
    std::string arguments;
    char name = 'a';
    // The letter moves on only for written files, so a text, a capture and a text give a.txt, the
    // capture's own path and b.txt. The index in paths counts every file, so {1} is the second
    // file whatever its name.
    for (const auto& file : files) {
        std::string path = file.capture.empty()
                               ? folder.Write(std::string(1, name++) + ".txt", file.text)
                               : CapturePath(file.capture);
        // Kept unquoted, because the expected messages show the plain path; only the command line
        // gets the quoted form.
        paths.push_back(path);
        // Each argument brings its own leading space, so the result can directly follow "-q" in a
        // command.
        arguments += " --machine " + Quoted(path);
    }
    return arguments;
}

// "{0}", "{1}" in an expected line stand for the paths of the case's files.
std::string WithPaths(std::string text, const std::vector<std::string>& paths) {
    for (size_t i = 0; i < paths.size(); ++i) {
        std::string mark = "{" + std::to_string(i) + "}";
        // Replaces every occurrence, as a warning may name {0} twice. The search starts again from
        // the beginning each time, so a path that held its own mark would keep the loop going for
        // ever.
        for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), paths[i]);
    }
    return text;
}

// The adjacent literals join into five lines, with the OS build on the fourth, which is the {0}:4
// that a warning below expects. The Darwin 9.8.0 line is what remains to go by when the build is
// not in the table, giving 10.5.
const std::string kMiniRoot =
    "+-o Root  <class IORegistryEntry, id 0x100000100, retain 12>\n"
    "  | {\n"
    "  |   \"IOKitBuildVersion\" = \"Darwin Kernel Version 9.8.0: Wed Jul 15 16:57:01 PDT 2009; "
    "root:xnu-1228.15.4~1/RELEASE_PPC\"\n"
    "  |   \"OS Build Version\" = \"BUILD\"\n"
    "  | }\n";
std::string IoregRoot(const std::string& build) {
    std::string text = kMiniRoot;
    // The search minds case, so it passes over "IOKitBuildVersion" and "OS Build Version" and
    // finds the capitals of BUILD. The 5 is the length of that word; the build put there may be of
    // another length.
    text.replace(text.find("BUILD"), 5, build);
    return text;
}

TEST(BuildVersionTest, TheVersionOfAStatedBuild) {
    struct Case {
        const char* name;
        std::vector<File> files;
        std::string expected;  // OSVersionString and MacBugFixVersion, one a line
    };
    // The second expected line is the third number of the version, or 0 where there is none. Build
    // 11G63 gives 10.7.5 and so 5, while the unlisted 11G99 falls back to Darwin 11.4.2, which
    // tells only 10.7 and so 0. The pairs with the same files in both orders show that a stated
    // version wins wherever it stands.
    const Case cases[] = {
        {"the MacBook Pro's ioreg: 10J3210 is 10.6.6, where Darwin 10 says 10.6",
         {Capture("macbookpro8-3_10.6.6_ioreg-l.txt")}, "Mac OS X 10.6.6\n6\n"},
        {"the Mac mini's ioreg: 11A511 is 10.7 exactly", {Capture("macmini3-1_10.7_ioreg-lw0.txt")},
         "Mac OS X 10.7\n0\n"},
        {"the Mac mini's ioreg and sysctl: the build wins over kern.osrelease",
         {Capture("macmini3-1_10.7_ioreg-lw0.txt"), Capture("macmini3-1_10.7_sysctl.txt")}, "Mac OS X 10.7\n0\n"},
        {"the MacBook Pro's sysctl states 14.4.1 and 23E224", {Capture("macbookpro18-1_14.4.1_sysctl-a.txt")},
         "Mac OS X 14.4.1\n1\n"},
        {"kern.osversion in the table", {Text("kern.osrelease: 11.4.2\nkern.osversion: 11G63\n")},
         "Mac OS X 10.7.5\n5\n"},
        {"kern.osversion alone", {Text("kern.osversion: 12D78\n")}, "Mac OS X 10.8.3\n3\n"},
        {"kern.osversion not in the table: the Darwin version",
         {Text("kern.osrelease: 11.4.2\nkern.osversion: 11G99\n")}, "Mac OS X 10.7\n0\n"},
        {"a build the table gives two versions: the Darwin version",
         {Text("kern.osrelease: 21.1.0\nkern.osversion: 21A559\n")}, "Mac OS X 12\n0\n"},
        {"a build whose sources disagree on the Darwin version alone",
         {Text("kern.osrelease: 12.5.0\nkern.osversion: 12F2501\n")}, "Mac OS X 10.8.5\n5\n"},
        {"kern.osproductversion wins", {Text("kern.osproductversion: 10.7.4\nkern.osversion: 11E53\n")},
         "Mac OS X 10.7.4\n4\n"},
        {"sw_vers's BuildVersion without a ProductVersion",
         {Text("ProductName:\tMac OS X\nBuildVersion:\t11G63\n")}, "Mac OS X 10.7.5\n5\n"},
        {"sw_vers's ProductVersion wins", {Text("ProductName:\tMac OS X\nProductVersion:\t10.7.4\nBuildVersion:\t11E53\n")},
         "Mac OS X 10.7.4\n4\n"},
        {"the registry root's build", {Text(IoregRoot("9L31a"))}, "Mac OS X 10.5.8\n8\n"},
        {"the registry root's build not in the table: Darwin 9", {Text(IoregRoot("9L99"))}, "Mac OS X 10.5\n0\n"},
        {"a stated version in a later file wins",
         {Text("kern.osversion: 11G63\n"), Text("ProductName:\tMac OS X\nProductVersion:\t10.7.4\n")},
         "Mac OS X 10.7.4\n4\n"},
        {"a stated version in an earlier file wins",
         {Text("ProductName:\tMac OS X\nProductVersion:\t10.7.4\n"), Text("kern.osversion: 11G63\n")},
         "Mac OS X 10.7.4\n4\n"},
        {"a later file's Darwin version does not replace the build's",
         {Text("kern.osversion: 11G63\n"), Text("kern.osrelease: 11.4.2\n")}, "Mac OS X 10.7.5\n5\n"},
        {"the report states the version, and the ioreg's build agrees",
         {Capture("macbookpro8-3_10.6.6_ioreg-l.txt"), Capture("macbookpro8-3_10.6.6_system_profiler.spx")},
         "Mac OS X 10.6.6\n6\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, since the written files are named a.txt, b.txt again every
        // time.
        TemporaryFolder folder;
        std::vector<std::string> paths;
        Outcome run = PluginHost("-q" + Machines(folder, c.files, paths) + " -n OSVersionString MacBugFixVersion");
        // Standard error is only shown on failure here; the next test compares the warnings, and
        // runs without -q for that.
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.output, c.expected);
    }
}

TEST(BuildVersionTest, ABuildThatDisagreesWithAStatedVersionIsNamed) {
    const std::string kSwVers = "ProductName:\tMac OS X\nProductVersion:\t10.7.4\n";
    struct Case {
        const char* name;
        std::vector<File> files;
        std::string errors;  // with {0}, {1} for the files' paths
    };
    // The warning names the build's line first and the stated version's second, whichever file
    // came first. An empty string means no warning at all: 10.7.0 counts as equal to 10.7, and a
    // build that is unlisted or has two versions contradicts nothing. Two builds without a stated
    // version get a different message, about the files disagreeing.
    const Case cases[] = {
        {"in one sysctl output", {Text("kern.osproductversion: 10.7.4\nkern.osversion: 11G63\n")},
         "plugin-host: warning: the build 11G63 ({0}:2) is 10.7.5, but {0}:1 states 10.7.4\n"},
        {"in one sw_vers", {Text(kSwVers + "BuildVersion:\t11G63\n")},
         "plugin-host: warning: the build 11G63 ({0}:3) is 10.7.5, but {0}:2 states 10.7.4\n"},
        {"the stated version first", {Text(kSwVers), Text("kern.osrelease: 11.4.2\nkern.osversion: 11G63\n")},
         "plugin-host: warning: the build 11G63 ({1}:2) is 10.7.5, but {0}:2 states 10.7.4\n"},
        {"the build first", {Text("kern.osversion: 11G63\n"), Text(kSwVers)},
         "plugin-host: warning: the build 11G63 ({0}:1) is 10.7.5, but {1}:2 states 10.7.4\n"},
        {"the registry root's build against sw_vers", {Text(IoregRoot("9L31a")), Text("ProductName:\tMac OS X\nProductVersion:\t10.5.7\n")},
         "plugin-host: warning: the build 9L31a ({0}:4) is 10.5.8, but {1}:2 states 10.5.7\n"},
        {"a release of two numbers against its .0", {Text("ProductName:\tMac OS X\nProductVersion:\t10.7.0\nBuildVersion:\t11A511\n")}, ""},
        {"a build that agrees", {Text(kSwVers), Text("kern.osversion: 11E53\n")}, ""},
        {"a build not in the table", {Text(kSwVers), Text("kern.osrelease: 11.4.2\nkern.osversion: 11G99\n")}, ""},
        {"a build the table gives two versions", {Text("ProductName:\tMac OS X\nProductVersion:\t12.0\nBuildVersion:\t21A559\n")}, ""},
        {"two builds of two versions", {Text("kern.osversion: 11E53\n"), Text("kern.osversion: 11G63\n")},
         "plugin-host: warning: the files disagree on the OS version: {0} says 10.7.4, {1} says 10.7.5\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        std::vector<std::string> paths;
        Outcome run = PluginHost(Machines(folder, c.files, paths) + " -n OSVersionString");
        // A disagreement is only a warning, so the exit status stays 0.
        EXPECT_EQ(run.status, 0);
        // The whole of standard error is compared, so an extra warning fails as well. The paths
        // are known only after Machines has filled them in for the command above.
        EXPECT_EQ(run.errors, WithPaths(c.errors, paths));
    }
}

TEST(BuildVersionTest, ExplainNamesTheBuildsLineAndTheTablesRow) {
    struct Case {
        const char* name;
        std::vector<File> files;
        std::string from;  // the "from:" line of Gestalt('sys3'), with {0}, {1} for the paths
    };
    // The row is expected only where the build decided the version. A stated version or the Darwin
    // version is credited to its own line alone. Rows 147 and 161 are those of macos-builds.tsv,
    // so a change to the table that renumbers them must be carried over here.
    const Case cases[] = {
        {"the Mac mini's ioreg", {Capture("macmini3-1_10.7_ioreg-lw0.txt")},
         "    from: {0}:5 (build 11A511), macos-builds.tsv row 147\n"},
        {"sysctl", {Text("kern.osrelease: 11.4.2\nkern.osversion: 11G63\n")},
         "    from: {0}:2 (build 11G63), macos-builds.tsv row 161\n"},
        {"a stated version: its own line, no build",
         {Text("kern.osversion: 11E53\n"), Text("ProductName:\tMac OS X\nProductVersion:\t10.7.4\n")},
         "    from: {1}:2\n"},
        {"a build not in the table: the Darwin version's line",
         {Text("kern.osrelease: 11.4.2\nkern.osversion: 11G99\n")}, "    from: {0}:1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        std::vector<std::string> paths;
        Outcome run = PluginHost("-q" + Machines(folder, c.files, paths) + " --explain MacBugFixVersion");
        EXPECT_EQ(run.status, 0);
        std::string from = WithPaths(c.from, paths);
        // The search for "from:" starts at this heading, so that an earlier value's source line is
        // not taken for it.
        size_t sys3 = run.output.find("Gestalt('sys3')");
        ASSERT_NE(sys3, std::string::npos) << run.output;
        // Steps back 4 characters to take in the indent, then compares as much as the expected
        // line holds, its newline included. The newline makes a case without a build fail if a
        // build or row were added after the line number.
        EXPECT_EQ(run.output.substr(run.output.find("from:", sys3) - 4, from.size()), from) << run.output;
    }
}

}  // namespace
