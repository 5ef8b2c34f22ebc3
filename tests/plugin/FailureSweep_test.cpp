// Every call a method makes, failed once: on a machine that answers every fact, each method's own
// call logs (the system's and the host's) give the calls it makes; each call that can fail is then
// made to fail alone, on a fresh load, and the method must give its failure value (or, where a
// fallback or a later source stands in, the answer that fallback gives), leaving nothing alive and
// misusing nothing. A call a method starts to make gets its row without any change here.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "macos/interfaces/OpenGL/OpenGL.h"
#include "tests/support/PluginFixture.h"
#include "tests/support/Registries.h"
#include "tests/support/TemporaryFolder.h"

namespace {
using namespace testing_support;
using Calls = std::vector<std::string>;

host::Value UTF8(const std::string& text) { return host::StringValue{text, 0x08000100}; }
host::Value Ascii(const std::string& text) { return host::StringValue{text, 0x0600}; }
host::Value Raw(const std::string& bytes) { return host::StringValue{bytes, 0xFFFF}; }
const host::Value kNull = host::NullString{};

const std::string kAddressA("\x00\x1F\xA0\x0C\x9E\xD7", 6);
const std::string kAddressB("\x02\xFC\x00\x00\x00\x01", 6);
const std::string kAddressC("\x0A\x0B\x0C\x0D\x0E\x0F", 6);  // of an interface that is not primary
const std::string kFullName = "Ada Augusta King, Countess of Lovelace, who wrote the first program "
                              "for a machine that was never built \xE2\x80\x94 1843";
const std::string kSerialNumber(120, 'W');  // long enough for the heap path of the conversion
constexpr int64_t kFirstVRAM = 64 << 20, kSecondVRAM = 32 << 20;
constexpr macos::UInt32 kMainDisplay = 0x4272C0;
const char kPreferencesPath[] = "/var/db/SystemConfiguration/preferences.xml";

// The calls of the system and of the host that answer nothing a caller could examine, or that
// cannot fail; every other call a method makes must be one that can fail on request.
const std::set<std::string> kCallsThatCannotFail = {
    "mach_host_self", "MPProcessors", "CurrentProcessorSpeed", "MaximumProcessorSpeed",
    "MinimumProcessorSpeed", "IOObjectRelease", "CGMainDisplayID", "CGDisplayIDToOpenGLDisplayMask",
    "CGLGetCurrentContext", "CGLDestroyPixelFormat", "CGLDestroyContext", "GetSysFont", "GetFontName",
    "REALLockString", "REALUnlockString", "REALSetStringEncoding", "PluginDisposeStringData",
    "REALUnlockObject"};
const std::set<std::string> kHostServicesThatCanFail = {
    "REALBuildString",  "REALConvertString",    "PluginGetStringData", "StringGetCString",
    "REALLoadGlobalMethod", "REALGetStringEncoding", "LenB",           "REALGetRBVersion"};

bool SystemCallCanFail(const std::string& service) {
    for (const auto& call : macos::kCallsThatCanFail)
        if (service == call.name) return true;
    return false;
}

// The name of the service a log line is about: the text before its parenthesis.
std::string ServiceOf(const std::string& line) { return line.substr(0, line.find('(')); }

// The machine-identifier's answer: 32 upper-case hexadecimal digits in ASCII.
bool IsIdentifier(const host::Value& value) {
    auto text = std::get_if<host::StringValue>(&value);
    if (!text || text->encoding != 0x0600 || text->bytes.size() != 32) return false;
    for (char c : text->bytes)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

// What a method answers when one of its calls fails.
struct Outcome {
    enum Kind { kValue, kUnchanged, kIdentifier } kind;
    host::Value value;
};
Outcome Gives(host::Value value) { return {Outcome::kValue, std::move(value)}; }
const Outcome kUnchanged = {Outcome::kUnchanged, kNull};
const Outcome kAnIdentifier = {Outcome::kIdentifier, kNull};

// A method, the answer when any of its calls fails, and the calls (a service and which of its
// calls in the method's log, from 0) after whose failure a fallback or another source answers.
struct MethodRow {
    const char* call;
    Outcome failure;
    std::map<std::string, Outcome> sites;
};

// The methods and their failure values, from what each method does when a query fails.
std::vector<MethodRow> MethodRows() {
    const Outcome kFalse = Gives(false);
    const std::map<std::string, Outcome> kBugFixLeftOut = {{"Gestalt#2", kUnchanged}};
    // A search that loses an interface: the other primary interface's address, or, without the
    // property match, the last interface of all.
    auto ethernet = [](auto value) {
        return std::map<std::string, Outcome>{
            {"CFDictionaryCreateMutable#0", Gives(value(kAddressC))},
            {"IOIteratorNext#1", Gives(value(kAddressA))},
            {"IOIteratorNext#2", kUnchanged},
            {"IORegistryEntryGetParentEntry#0", kUnchanged},
            {"IORegistryEntryGetParentEntry#1", Gives(value(kAddressA))},
            {"IORegistryEntryCreateCFProperty#0", kUnchanged},
            {"IORegistryEntryCreateCFProperty#1", Gives(value(kAddressA))},
        };
    };
    auto formatted = [](const std::string& bytes) {
        static const char kDigits[] = "0123456789ABCDEF";
        std::string text;
        for (unsigned char byte : bytes) {
            if (!text.empty()) text += ':';
            text += kDigits[byte >> 4];
            text += kDigits[byte & 15];
        }
        return Ascii(text);
    };
    // The first disk's serial number lost on the way: the second disk's.
    const std::map<std::string, Outcome> kSecondDisk = {
        {"IORegistryEntryGetParentEntry#0", Gives(UTF8("S2"))},
        {"IORegistryEntryCreateCFProperties#0", Gives(UTF8("S2"))},
        {"CFStringGetCString#0", Gives(UTF8("S2"))},
        {"REALBuildString#0", Gives(UTF8("S2"))},
    };
    return {
        {"OSName", Gives(kNull), {}},
        {"OSVersionString", Gives(kNull),
         {{"Gestalt#0", Gives(Ascii("Mac OS X 0.10.5"))},
          {"Gestalt#1", Gives(Ascii("Mac OS X 10.0.5"))},
          {"Gestalt#2", Gives(Ascii("Mac OS X 10.10"))}}},
        {"MacMajorVersion", Gives(int32_t(0)), {{"Gestalt#1", kUnchanged}, {"Gestalt#2", kUnchanged}}},
        {"MacMinorVersion", Gives(int32_t(0)), {{"Gestalt#0", kUnchanged}, {"Gestalt#2", kUnchanged}}},
        {"MacBugFixVersion", Gives(int32_t(0)), {{"Gestalt#0", kUnchanged}, {"Gestalt#1", kUnchanged}}},
        {"isLeopard", kFalse, kBugFixLeftOut},
        {"isSnowLeopard", kFalse, kBugFixLeftOut},
        {"isLion", kFalse, kBugFixLeftOut},
        {"isMountainLion", kFalse, kBugFixLeftOut},
        {"isMavericks", kFalse, kBugFixLeftOut},
        {"isSyrah", kFalse, kBugFixLeftOut},
        {"PhysicalRAM", Gives(-1.0), {{"Gestalt#0", Gives(2147483648.0)}}},
        {"LogicalRAM", Gives(-1.0), {}},
        {"AvailableRAM", Gives(-1.0), {{"host_page_size#0", Gives(1000.0 * 4096)}}},
        {"ProcessorCount", Gives(int32_t(1)), {}},
        {"ProcessorCount(1)", Gives(int32_t(0)), {}},
        {"ProcessorCount(2)", Gives(int32_t(0)), {}},
        {"CPUSpeed", Gives(-1.0), {{"Gestalt#0", Gives(2500000001.0)}}},
        {"_CPUSpeedHz", Gives(-1.0), {{"Gestalt#0", Gives(2500000001.0)}}},
        {"BusSpeed", Gives(-1.0), {{"Gestalt#0", Gives(200000001.0)}}},
        {"_BusSpeed", Gives(int32_t(-1)), {}},
        {"CPUBrandString", Gives(kNull), {}},
        {"_GetCPUName", Gives(kNull), {}},
        {"UserName", Gives(kNull), {}},
        {"ShortUsername", Gives(kNull), {}},
        {"ComputerName", Gives(kNull), {{"Gestalt#0", kUnchanged}}},
        {"HostName", Gives(kNull), {}},
        {"MacUUID", Gives(kNull), {}},
        {"MacSerialNumber", Gives(kNull), {}},
        {"MacModel", Gives(kNull), {}},
        {"MACAddress", Gives(kNull), ethernet(Raw)},
        {"MACAddressString", Gives(kNull), ethernet(formatted)},
        {"HardDiscSerial", Gives(kNull), kSecondDisk},
        // A source that fails is left out of the digest; only the final string can fail it.
        {"MachineID", kAnIdentifier, {{"REALBuildString#4", Gives(kNull)}}},
        {"MacVRAMSize", Gives(int64_t(0)),
         {{"CGDisplayIOServicePort#0", kUnchanged},
          {"CGDisplayIOServicePort#1", Gives(kFirstVRAM)},
          {"IORegistryEntryCreateCFProperty#0", kUnchanged},
          {"IORegistryEntryCreateCFProperty#1", Gives(kFirstVRAM)}}},
        // Making the caller's context current again changes nothing of the answer.
        {"MacHasHardwareAcceleratedCoreImage", kFalse, {{"CGLSetCurrentContext#1", kUnchanged}}},
        {"SystemFont", Gives(kNull), {}},
    };
}

// A directory that stands for the machine's file-system root, holding its configuration file.
class FileRoot {
  public:
    FileRoot() {
        folder_.Write(kPreferencesPath, "<plist version=\"1.0\"><dict><key>System</key><dict><key>System</key><dict>"
                                        "<key>ComputerName</key><string>From the file</string></dict></dict></dict>"
                                        "</plist>");
    }
    const std::string& path() const { return folder_.path(); }

  private:
    testing_support::TemporaryFolder folder_;
};

// A machine that answers every fact, with a second source behind each search: two primary
// Ethernet interfaces and one that is not, two disks, two displays. `systemVersion` is the "sysv"
// answer, which decides where the computer name comes from.
macos::Machine EveryFact(const std::string& root, int64_t systemVersion) {
    macos::Machine machine = WithGestalt({{"sys1", Answer(10)},
                                          {"sys2", Answer(10)},
                                          {"sys3", Answer(5)},
                                          {"sysv", Answer(systemVersion)},
                                          {"ramm", Answer(8192)},
                                          {"ram ", Answer(0x80000000)},
                                          {"lram", Answer(0xC0000000)},
                                          {"mclk", Answer(1800)},
                                          {"pclk", Answer(2500000001u)},
                                          {"bclm", Answer(200)},
                                          {"bclk", Answer(200000001)},
                                          {"cput", Answer(0x139)}});
    machine.pageSize = 16384;
    machine.freePages = 1000;
    machine.vmStatistics.inactive = 5000;
    machine.vmStatistics.speculative = 7000;
    machine.sysctlIntegers = {{"hw.ncpu", 8}, {"hw.physicalcpu", 4}, {"hw.logicalcpu", 8}};
    machine.mpProcessors = 8;
    machine.currentProcessorMHz = 1800;
    machine.maximumProcessorMHz = 2000;
    machine.minimumProcessorMHz = 1000;
    machine.userFullName = kFullName;
    machine.userShortName = "ada";
    machine.computerName = "Ada's Mac";
    machine.hostName = "mac.example.org";
    machine.fileSystemRoot = root;
    machine.ioRegistry.entries =
        Join({{PlatformExpert({{"IOPlatformUUID", macos::PropertyString("4C4C4544-0033-3910-8044-B4C04F4E5031")},
                               {"IOPlatformSerialNumber", macos::PropertyString(kSerialNumber)},
                               {"model", macos::PropertyData(std::string("PowerMac11,2\0", 13))}})},
              Interface("en0", macos::PropertyData(kAddressA)), Interface("en1", macos::PropertyData(kAddressB)),
              Interface("en2", macos::PropertyData(kAddressC), false), Disk("disk0", Serial("S1")),
              Disk("disk1", Serial("S2"))});
    for (int i = 0; i < 2; ++i) {
        std::string entry = "framebuffer" + std::to_string(i + 1);
        machine.displays.push_back({macos::UInt32(i == 0 ? kMainDisplay : 7), macos::UInt32(1) << i, entry});
        machine.ioRegistry.entries.push_back({entry,
                                              {"IOFramebuffer", "IOService"},
                                              {{"IOFBMemorySize", macos::PropertyInteger(i == 0 ? kFirstVRAM : kSecondVRAM)}},
                                              "",
                                              false,
                                              false});
    }
    machine.mainDisplay = kMainDisplay;
    machine.renderers = {{1, true, std::string("GL_ARB_texture_float GL_ARB_fragment_program")}};
    machine.systemFont = macos::SystemFont{0, "Lucida Grande"};
    return machine;
}

// One failed call: the service, which of its calls in the method's log, and whether the host or
// the system makes it.
struct Site {
    std::string service;
    uint32_t occurrence;
    bool ofTheHost;
    std::string Key() const { return service + "#" + std::to_string(occurrence); }
};

class FailureSweepTest : public PluginTest {
  protected:
    // The sites of the calls in one log that can fail, in order; every other call must be one
    // that cannot.
    void AddSites(const Calls& log, bool ofTheHost, std::vector<Site>& sites) {
        std::map<std::string, uint32_t> seen;
        for (const auto& line : log) {
            if (line.rfind("lookup ", 0) == 0 || line.rfind("first-stage lookup ", 0) == 0) continue;
            std::string service = ServiceOf(line);
            bool canFail = ofTheHost ? kHostServicesThatCanFail.count(service) != 0 : SystemCallCanFail(service);
            if (!canFail) {
                EXPECT_EQ(kCallsThatCannotFail.count(service), 1u)
                    << line << ": a call that is neither one that can fail nor one that cannot";
                continue;
            }
            sites.push_back({service, seen[service]++, ofTheHost});
        }
    }

    void Sweep(const macos::Machine& machine, const host::Settings& settings) {
        std::set<std::string> called;
        for (const auto& row : MethodRows()) {
            SCOPED_TRACE(row.call);
            Load(machine, settings);
            called.insert(std::string(row.call).substr(0, std::string(row.call).find('(')));
            const host::Value answer = Eval(row.call);
            std::vector<Site> sites;
            AddSites(OSCalls(), false, sites);
            AddSites(HostLog(), true, sites);
            ExpectNothingLeft();
            EXPECT_FALSE(sites.empty()) << "a method that asks nothing needs no row";
            if (row.failure.kind == Outcome::kValue) {
                EXPECT_FALSE(answer == row.failure.value) << "the machine answers, so a failure shows";
            } else {
                EXPECT_TRUE(IsIdentifier(answer)) << host::ValueText(answer);
            }
            for (const auto& [key, outcome] : row.sites) {
                bool made = false;
                for (const auto& site : sites) made = made || site.Key() == key;
                EXPECT_TRUE(made) << key << ": no such call is made";
            }
            for (const auto& site : sites) {
                SCOPED_TRACE(site.Key());
                macos::Machine failing = machine;
                host::Settings failingHost = settings;
                if (site.ofTheHost)
                    failingHost.failingCalls[site.service] = {site.occurrence, 1};
                else
                    failing.failingCalls[site.service] = {site.occurrence, 1};
                Load(failing, failingHost);
                const host::Value failed = Eval(row.call);
                auto exception = row.sites.find(site.Key());
                const Outcome& expected = exception == row.sites.end() ? row.failure : exception->second;
                switch (expected.kind) {
                    case Outcome::kValue:
                        EXPECT_EQ(failed, expected.value);
                        break;
                    case Outcome::kUnchanged:
                        EXPECT_EQ(failed, answer);
                        break;
                    case Outcome::kIdentifier:
                        EXPECT_TRUE(IsIdentifier(failed)) << host::ValueText(failed);
                        EXPECT_FALSE(failed == answer) << "the failed piece is left out";
                        break;
                }
                EXPECT_EQ(macos::CGLGetCurrentContext(), nullptr) << "the caller's context is current again";
                OSCalls();
                HostLog();
                ExpectNothingLeft();
            }
        }
        for (const auto& method : Module().methods) {
            if (!method.declaration) continue;
            const auto& name = method.declaration->name;
            bool asksNothing = name.rfind("Win", 0) == 0 || name.rfind("isWindows", 0) == 0 ||
                               name == "Is64bitWindows" || name == "isMacOSX" || name == "DomainName" ||
                               name.rfind("_C", 0) == 0 || name.rfind("_M", 0) == 0;
            EXPECT_TRUE(called.count(name) || asksNothing) << name << " has no row in the sweep";
        }
    }
};

TEST_F(FailureSweepTest, EveryCallOfEveryMethodFailedOnce) {
    FileRoot root;
    Sweep(EveryFact(root.path(), 0x10A5), {});
}

// The first release reads the computer name from its configuration file: a failed "sysv" query
// takes it from the name service instead.
TEST_F(FailureSweepTest, TheFirstReleasesComputerName) {
    FileRoot root;
    const auto machine = EveryFact(root.path(), 0x1004);
    Load(machine);
    EXPECT_EQ(Eval("ComputerName"), UTF8("From the file"));
    std::vector<Site> sites;
    AddSites(OSCalls(), false, sites);
    AddSites(HostLog(), true, sites);
    EXPECT_EQ(sites.size(), 6u);
    for (const auto& site : sites) {
        SCOPED_TRACE(site.Key());
        macos::Machine failing = machine;
        host::Settings settings;
        if (site.ofTheHost)
            settings.failingCalls[site.service] = {site.occurrence, 1};
        else
            failing.failingCalls[site.service] = {site.occurrence, 1};
        Load(failing, settings);
        EXPECT_EQ(Eval("ComputerName"), site.Key() == "Gestalt#0" ? UTF8("Ada's Mac") : kNull);
        ExpectNothingLeft();
    }
}

// Without the host's string-data service the views read through the fallback, whose own calls
// are swept too.
TEST_F(FailureSweepTest, EveryCallFailedOnceOnAHostWithoutStringData) {
    FileRoot root;
    host::Settings settings;
    settings.missing = {"PluginGetStringData", "PluginDisposeStringData"};
    Sweep(EveryFact(root.path(), 0x10A5), settings);
}

}  // namespace
