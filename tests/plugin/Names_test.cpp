// The user, computer, host and domain names on described machines: empty names, the host-name
// buffer's edges, the early-release window of the computer name with its configuration file, the
// cached system version, and the exact queries each one makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/Commands.h"
#include "tests/support/PluginFixture.h"
#include "tests/support/TemporaryFolder.h"

namespace {
using namespace testing_support;
using Calls = std::vector<std::string>;

// The encoding number goes into the expected value beside the text, so an expectation states both
// and not the text alone.
host::Value UTF8(const std::string& text) { return host::StringValue{text, 0x08000100}; }
const host::Value kNull = host::NullString{};

const char kPreferencesPath[] = "/var/db/SystemConfiguration/preferences.xml";
// This string and the one below go into the call lists that follow. Objects of one file are
// constructed in the order they are defined, so both must stay above those lists.
const std::string kRead =
    std::string("CFURLCreateDataAndPropertiesFromResource(\"") + kPreferencesPath + "\")";
const std::string kURL = std::string("CFURLCreateWithFileSystemPath(\"") + kPreferencesPath + "\")";
// Each of the three lists opens with the 'sysv' query, so they describe the first call after a
// load. Once the version is known, that entry no longer appears.
const Calls kAsksTheService = {"Gestalt('sysv')", "CSCopyMachineName()"};
// A read that yields nothing ends here: no parse is expected and the service is not asked instead.
const Calls kReadsTheFile = {"Gestalt('sysv')", kURL, kRead};
const Calls kParsesTheFile = {"Gestalt('sysv')", kURL, kRead, "CFPropertyListCreateFromXMLData()"};

// A directory that stands for a machine's file-system root, removed with everything in it.
// Its files are written by their paths on the machine, such as "/var/db/x.xml".
class FileRoot : public testing_support::TemporaryFolder {
  public:
    // ADD_FAILURE records the failure and lets the test run on; gtest's fatal assertions cannot be
    // used in a constructor.
    FileRoot() {
        if (path().empty()) ADD_FAILURE() << "cannot make a directory for the machine's root";
    }
};

// A system configuration file in the layout the system writes, with what the computer name's
// place holds.
std::string Preferences(const std::string& systemSystem) {
    // The text ends just after the inner System key, so the argument becomes that key's value. A
    // name is thus found along System, System, ComputerName.
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n"
        "\t<key>CurrentSet</key>\n\t<string>/Sets/0</string>\n"
        "\t<key>System</key>\n\t<dict>\n"
        "\t\t<key>System</key>\n";
    return head + systemSystem + "\n\t</dict>\n</dict>\n</plist>\n";
}

std::string NamedFile(const std::string& name) {
    // The name is inserted without XML escaping. Callers can therefore pass entities such as
    // "&amp;" to be decoded, but a bare "<" or "&" would break the document.
    return Preferences(
        "\t\t<dict>\n\t\t\t<key>ComputerName</key>\n\t\t\t<string>" + name +
        "</string>\n\t\t\t<key>ComputerNameEncoding</key>\n\t\t\t<integer>0</integer>\n"
        "\t\t</dict>");
}

// An absent computer name stands for a service that has none, and a null root leaves the machine
// without a file system. The FileRoot must outlive the use of the machine, since its directory
// goes with it.
macos::Machine Named(macos::GestaltAnswer sysv, std::optional<std::string> computerName,
                     const FileRoot* root) {
    macos::Machine machine = WithGestalt({{"sysv", sysv}});
    machine.computerName = std::move(computerName);
    if (root) machine.fileSystemRoot = root->path();
    return machine;
}

class NamesTest : public PluginTest {
  protected:
    // The queries made, without the calls of the string conversion, whose own tests look at them.
    Calls Queries() {
        // Reading the calls also uses them up: the tests that read twice expect only the calls
        // made since the last reading. So call this once per step and keep the result if it is
        // needed again.
        Calls queries;
        // rfind with position 0 can match only at the start, which makes it a prefix test. A query
        // that merely contains one of these names further on is kept.
        for (auto& call : OSCalls())
            if (call.rfind("CFStringGetCString(", 0) != 0 && call.rfind("calloc(", 0) != 0)
                queries.push_back(call);
        return queries;
    }
};

TEST_F(NamesTest, UserNames) {
    macos::Machine ada;
    ada.userFullName.emplace("Ada Lovelace");  // emplaced: assigning draws a false maybe-uninitialized warning from GCC 12
    ada.userShortName = "ada";
    macos::Machine accented;
    accented.userFullName = "Zo\xC3\xAB \xC3\x9Cnal";
    accented.userShortName = std::string(120, 'z');
    macos::Machine empty;
    empty.userFullName = "";
    empty.userShortName = "";
    const macos::Machine none;
    struct Case {
        const char* name;
        // A reference, not a copy: the machines above must be declared before the table and live
        // as long as it does.
        const macos::Machine& machine;
        host::Value full, shortName;
    };
    const Case cases[] = {
        {"both names", ada, UTF8("Ada Lovelace"), UTF8("ada")},
        {"beyond ASCII, and a name too long for the frame buffer", accented,
         UTF8("Zo\xC3\xAB \xC3\x9Cnal"), UTF8(std::string(120, 'z'))},
        {"empty names are null", empty, kNull, kNull},
        {"no names", none, kNull, kNull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.machine);
        EXPECT_EQ(Eval("UserName"), c.full);
        EXPECT_EQ(Eval("ShortUsername"), c.shortName);
        // The order follows the two evaluations above: false belongs to the full name, true to the
        // short one. The parentheses keep the macro from splitting the list at its comma.
        EXPECT_EQ(Queries(), (Calls{"CSCopyUserName(false)", "CSCopyUserName(true)"}));
    }
}

TEST_F(NamesTest, HostName) {
    struct Case {
        const char* name;
        std::optional<std::string> hostName;
        host::Value expected;
    };
    // The buffer holds 256 bytes. 255 bytes and their NUL just fit; 256 leave no room for a NUL,
    // so the length has to be bounded by the buffer; of 300, the first 256 remain. The string with
    // an inner NUL is given its length of 5, as a plain literal would already end after "ab".
    const Case cases[] = {
        {"a name", std::string("build-7.example.org"), UTF8("build-7.example.org")},
        {"255 bytes, the longest with its NUL, whole", std::string(255, 'h'),
         UTF8(std::string(255, 'h'))},
        {"256 bytes fill the buffer: the bytes that are there", std::string(256, 'h'),
         UTF8(std::string(256, 'h'))},
        {"longer than the buffer: what it holds", std::string(300, 'h'),
         UTF8(std::string(256, 'h'))},
        {"the bytes before a NUL", std::string("ab\0cd", 5), UTF8("ab")},
        {"UTF-8 as it is", std::string("caf\xC3\xA9"), UTF8("caf\xC3\xA9")},
        {"empty is null", std::string(), kNull},
        {"a failing call is null", std::nullopt, kNull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        macos::Machine machine;
        machine.hostName = c.hostName;
        Load(machine);
        EXPECT_EQ(Eval("HostName"), c.expected);
        // The unfiltered list is compared here, so a string conversion or allocation recorded on
        // this path would fail the test too.
        EXPECT_EQ(OSCalls(), Calls{"gethostname(256)"});
    }
}

TEST_F(NamesTest, DomainNameIsAlwaysNullAndAsksNothing) {
    macos::Machine machine;
    // The host name has a domain part, so the null below cannot come from a machine that has
    // nothing to offer.
    machine.hostName = "build-7.example.org";
    Load(machine);
    EXPECT_EQ(Eval("DomainName"), kNull);
    EXPECT_EQ(OSCalls(), Calls{});
    EXPECT_EQ(HostLog(), Calls{});
}

TEST_F(NamesTest, ComputerNameAndTheFirstReleaseWindow) {
    // The roots are declared ahead of the table and so outlive the machines that point to their
    // directories. The last one gets no file and serves as the machine without a configuration.
    FileRoot named, unparsable, noInnerSystem, noComputerName, arrayTop, stringSystem, numberName,
        emptyName, entities, nothing;
    named.Write(kPreferencesPath, NamedFile("Ada\xE2\x80\x99s iMac"));
    // The first 200 bytes end inside the closing tag of the CurrentSet key, so the dict and plist
    // elements are never closed.
    unparsable.Write(kPreferencesPath, NamedFile("Ada").substr(0, 200));
    // The outer System is there but holds only Network, so the lookup fails one level earlier than
    // in the next file, which has the inner System without a ComputerName.
    noInnerSystem.Write(kPreferencesPath, "<plist version=\"1.0\"><dict><key>System</key><dict>"
                                          "<key>Network</key><dict/></dict></dict></plist>");
    noComputerName.Write(
        kPreferencesPath,
        Preferences("\t\t<dict>\n\t\t\t<key>HostName</key><string>ada</string></dict>"));
    arrayTop.Write(kPreferencesPath,
                   "<plist version=\"1.0\"><array><string>Ada</string></array></plist>");
    // Here the inner System is a string where a dictionary is needed; in the next file the name
    // itself is an integer. Each level has to check the kind of what it finds.
    stringSystem.Write(kPreferencesPath, Preferences("\t\t<string>Ada</string>"));
    numberName.Write(kPreferencesPath,
                     Preferences("\t\t<dict><key>ComputerName</key><integer>7</integer></dict>"));
    emptyName.Write(kPreferencesPath, NamedFile(""));
    entities.Write(kPreferencesPath, NamedFile("Ada &amp; Bob&#x2019;s &lt;Mac&gt;"));
    struct Case {
        const char* name;
        macos::Machine machine;
        host::Value expected;
        Calls calls;
    };
    // The window runs from 0x1000 to 0x100F, both included. The service and the file give
    // different names, so the value shows which one answered. Inside the window a missing or
    // unusable file gives null although "Service Mac" could be had: there is no falling back. A
    // failed or zero version counts as outside the window.
    const Case cases[] = {
        {"0x0FFF, below the window: the service", Named(Answer(0x0FFF), "Service Mac", &named),
         UTF8("Service Mac"), kAsksTheService},
        {"0x1000, the window's start: the file", Named(Answer(0x1000), "Service Mac", &named),
         UTF8("Ada\xE2\x80\x99s iMac"), kParsesTheFile},
        {"0x100F, the window's end: the file", Named(Answer(0x100F), "Service Mac", &named),
         UTF8("Ada\xE2\x80\x99s iMac"), kParsesTheFile},
        {"0x1010, above the window: the service", Named(Answer(0x1010), "Service Mac", &named),
         UTF8("Service Mac"), kAsksTheService},
        {"a later system", Named(Answer(0x1048), "Service Mac", nullptr), UTF8("Service Mac"),
         kAsksTheService},
        {"character entities", Named(Answer(0x1004), "Service Mac", &entities),
         UTF8("Ada & Bob\xE2\x80\x99s <Mac>"), kParsesTheFile},
        {"no file: null, the service not asked", Named(Answer(0x1000), "Service Mac", &nothing),
         kNull, kReadsTheFile},
        {"no file system at all", Named(Answer(0x1000), "Service Mac", nullptr), kNull,
         kReadsTheFile},
        {"a file that does not parse", Named(Answer(0x1000), "Service Mac", &unparsable), kNull,
         kParsesTheFile},
        {"no inner System", Named(Answer(0x1000), "Service Mac", &noInnerSystem), kNull,
         kParsesTheFile},
        {"no ComputerName", Named(Answer(0x1000), "Service Mac", &noComputerName), kNull,
         kParsesTheFile},
        {"a top level of another kind", Named(Answer(0x1000), "Service Mac", &arrayTop), kNull,
         kParsesTheFile},
        {"a System of another kind", Named(Answer(0x1000), "Service Mac", &stringSystem), kNull,
         kParsesTheFile},
        {"a name of another kind", Named(Answer(0x1000), "Service Mac", &numberName), kNull,
         kParsesTheFile},
        {"an empty name in the file", Named(Answer(0x1000), "Service Mac", &emptyName), kNull,
         kParsesTheFile},
        {"an empty name from the service", Named(Answer(0x1010), "", nullptr), kNull,
         kAsksTheService},
        {"no name from the service", Named(Answer(0x1010), std::nullopt, nullptr), kNull,
         kAsksTheService},
        {"a failing sysv: the service", Named(Fails(), "Service Mac", &named), UTF8("Service Mac"),
         kAsksTheService},
        {"a sysv of 0: the service", Named(Answer(0), "Service Mac", &named), UTF8("Service Mac"),
         kAsksTheService},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh load, because a version remembered from the case before would
        // decide the source and drop the 'sysv' query from the list.
        Load(c.machine);
        EXPECT_EQ(Eval("ComputerName"), c.expected);
        EXPECT_EQ(Queries(), c.calls);
    }
}

TEST_F(NamesTest, SystemVersionIsKeptOnceKnownAndAskedAgainUntilThen) {
    FileRoot root;
    root.Write(kPreferencesPath, NamedFile("From the file"));
    // The file is present although the version query fails, so the service's name shows that an
    // unknown version does not lead to the file.
    Load(Named(Fails(), "Service Mac", &root));
    EXPECT_EQ(Eval("ComputerName"), UTF8("Service Mac"));
    EXPECT_EQ(Eval("ComputerName"), UTF8("Service Mac"));
    EXPECT_EQ(Queries(), (Calls{"Gestalt('sysv')", "CSCopyMachineName()", "Gestalt('sysv')",
                                "CSCopyMachineName()"}))
        << "a failed query is made again";
    // This changes the machine beneath the module already loaded, whose remembered state stays. A
    // new Load here would defeat the test.
    macos::InstallMachine(Named(Answer(0x1002), "Service Mac", &root));
    EXPECT_EQ(Eval("ComputerName"), UTF8("From the file"));
    EXPECT_EQ(Queries(), kParsesTheFile);
    // Version 0x1010 would select the service if it were asked for. The file's name comes back
    // because 0x1002, learned in the step before, still decides.
    macos::InstallMachine(Named(Answer(0x1010), "Service Mac", &root));
    EXPECT_EQ(Eval("ComputerName"), UTF8("From the file"));
    EXPECT_EQ(Queries(), (Calls{kURL, kRead, "CFPropertyListCreateFromXMLData()"}))
        << "the version is never asked again, and the file is read again";
}

TEST_F(NamesTest, SimultaneousFirstCallsAgree) {
    Load(Named(Answer(0x1010), "Service Mac", nullptr));
    const host::Module& module = Module();
    std::vector<std::thread> threads;
    // The vector has its full size before any thread starts and each thread writes only its own
    // element, so the results need no lock and never move.
    std::vector<host::CallResult> results(8);
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = host::Evaluate(module, "ComputerName"); });
    // All threads must have ended before the results and the recorded calls are read.
    for (auto& thread : threads) thread.join();
    for (const auto& result : results)
        EXPECT_EQ(result.value, std::optional<host::Value>(UTF8("Service Mac")));
    // One reading is kept in a variable: both iterators must come from the same list, and a second
    // reading would no longer hold these calls.
    auto calls = OSCalls();
    auto queries = std::count(calls.begin(), calls.end(), "Gestalt('sysv')");
    // Several threads may ask before one of them has stored the version, so any count from 1 to 8
    // is right. What must hold is that all get the same name.
    EXPECT_GE(queries, 1);
    EXPECT_LE(queries, 8);
    EXPECT_EQ(Eval("ComputerName"), UTF8("Service Mac"));
    // No 'sysv' query is left in this later call, which shows that the threads did store the
    // version.
    EXPECT_EQ(Queries(), Calls{"CSCopyMachineName()"});
}

TEST_F(NamesTest, LiveMachineNamesItsUserAndHost) {
    LoadLive();
    // Where the command gives no output to compare with, the check is left out and the test goes
    // on.
    if (auto user = CommandOutput("id -un")) {
        EXPECT_EQ(Eval("ShortUsername"), UTF8(*user));
    }
    if (auto host = CommandOutput("uname -n")) {
        EXPECT_EQ(Eval("HostName"), UTF8(*host));
    }
    auto computer = Eval("ComputerName");
    EXPECT_TRUE(std::holds_alternative<host::StringValue>(computer)) << "a pretty or host name";
}

}  // namespace

namespace {

// What the live machine names its user in a child whose /etc/passwd is the file given, bound over
// the real one in a mount namespace of its own; absent where that cannot be arranged.
std::optional<std::string> NamesWithPasswdFile(const host::Module& module, const std::string& file) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return std::nullopt;
    // The child inherits the loaded module and can evaluate it directly, while its change of
    // mounts stays out of the test process.
    pid_t child = fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        close(pipeEnds[0]);
        // The order matters: first a namespace of its own, then all mounts made private so that
        // nothing spreads back to the parent's namespace, and only then the bind over /etc/passwd.
        // Without the needed privilege the child leaves with 3, which the parent reports as
        // absent.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(file.c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0)
            _exit(3);
        std::string text;
        // The short name comes first, and the expected texts of the test below rely on that order.
        for (const char* call : {"ShortUsername", "UserName"}) {
            auto result = host::Evaluate(module, call);
            text += (result.value ? host::ValueText(*result.value) : "error " + result.error) + "\n";
        }
        ssize_t written = write(pipeEnds[1], text.data(), text.size());
        // _exit skips the exit handlers and static destructors that the child copied from the test
        // process. A partial write gives 4, so cut-off text is not taken for an answer.
        _exit(written == ssize_t(text.size()) ? 0 : 4);
    }
    // The parent must close its copy of the write end, or read would never see the end of the data
    // and the loop below would wait forever.
    close(pipeEnds[1]);
    std::string text;
    char buffer[512];
    ssize_t got;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) text.append(buffer, size_t(got));
    close(pipeEnds[0]);
    int status = 0;
    // Waiting comes after the pipe is drained, so the child cannot be stuck on a full pipe
    // meanwhile. The text counts only after a normal exit with 0.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
}

// A comment too large for the largest buffer the password database is read with leaves the short
// name, and the full name where its first field ends early.
TEST_F(NamesTest, LiveUserWithAHugeComment) {
    LoadLive();
    struct Case {
        const char* name;
        std::string comment;
        const char* expected;
    };
    // 2 << 20 is 2,097,152 characters, all in the comment field of one line.
    const std::string huge(2 << 20, 'x');
    // The full name is the comment up to its first comma: "Ada,Room 1" gives "Ada". With the huge
    // text after the comma the name is still found; with it before the comma the full name is null
    // and the short name remains.
    const Case cases[] = {
        {"a short first field", "Ada Lovelace," + huge, "\"ada\" (UTF-8)\n\"Ada Lovelace\" (UTF-8)\n"},
        {"a first field of megabytes", huge + ",Room 1", "\"ada\" (UTF-8)\nnull\n"},
        {"a short comment", "Ada,Room 1", "\"ada\" (UTF-8)\n\"Ada\" (UTF-8)\n"},
    };
    FileRoot dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string uid = std::to_string(geteuid()), gid = std::to_string(getegid());
        // The first line belongs to another user ID, so the lookup has to pass it. The second
        // carries the ID this process runs under, which makes "ada" the expected name whoever runs
        // the test.
        dir.Write("/passwd", "someone:x:" + std::to_string(geteuid() + 1) + ":1::/:/bin/sh\nada:x:" + uid + ":" +
                                 gid + ":" + c.comment + ":/home/ada:/bin/sh\n");
        auto names = NamesWithPasswdFile(Module(), dir.path() + "/passwd");
        // The skip returns from the whole test, not just from this case.
        if (!names) GTEST_SKIP() << "no mount namespace of its own can be had here";
        EXPECT_EQ(*names, c.expected);
    }
}

}  // namespace
