// plugin-host on each shared ioreg capture turned into the form `ioreg -a` prints: the full
// listing and every method's answer in --json are those of the text capture.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "macos/sources/described/formats/IoregText.h"
#include "tests/support/Captures.h"
#include "tests/support/Files.h"
#include "tests/support/IoregPlistWriter.h"
#include "tests/support/PluginHost.h"
#include "tests/support/TemporaryFolder.h"

namespace {
using testing_support::RunPluginHost;

// The capture's text goes through ReadIoreg and IoregPlistOf into a property list, so a detail
// lost by either shows up as a difference between the two runs of the host.
TEST(IoregPlistCapturesTest, EachAnswersAsItsTextForm) {
    for (const char* name : {"macmini3-1_10.7_ioreg-lw0.txt", "macbookpro8-3_10.6.6_ioreg-l.txt",
                             "macbookpro12-1_ioreg-rd1-c-IOPlatformExpertDevice.txt"}) {
        SCOPED_TRACE(name);
        const std::string text = testing_support::CaptureText(name);
        ASSERT_FALSE(text.empty());
        testing_support::TemporaryFolder folder;
        const std::string plist = folder.Path("ioreg-a.plist");
        testing_support::WriteFile(plist, testing_support::IoregPlistOf(macos::described::ReadIoreg(text)));
        // The leading space lets the same string follow "--json" further down, and the quotes keep
        // a path with spaces one shell word.
        const std::string fromText = " --machine '" + testing_support::CapturePath(name) + "'";
        const std::string fromPlist = " --machine '" + plist + "'";
        auto listing = RunPluginHost(fromText), listed = RunPluginHost(fromPlist);
        EXPECT_EQ(listing.status, 0);
        EXPECT_EQ(listed.status, listing.status);
        EXPECT_EQ(listed.output, listing.output);
        auto json = RunPluginHost("--json" + fromText), again = RunPluginHost("--json" + fromPlist);
        ASSERT_EQ(json.status, 0);
        ASSERT_EQ(again.status, 0);
        nlohmann::json methods = nlohmann::json::parse(json.output)["methods"];
        // The count also guards the comparison after it: operator[] yields null for a missing key,
        // so two documents without "methods" would compare equal. A null has size 0, not 59.
        EXPECT_EQ(methods.size(), 59u);
        EXPECT_EQ(nlohmann::json::parse(again.output)["methods"], methods);
    }
}

}  // namespace
