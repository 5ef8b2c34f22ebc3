// Any bytes as a System Report's XML form: never a crash, an overread, a hang or an exception,
// and the report held to fuzz/ReportChecks.h (the XML form gives no lines). The seeds in
// seeds/spx/ are the sections cut from the MacBook Pro 8,3's report for the reader's tests
// (tests/SystemProfilerXml_test.cpp), one cut short.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzInput.h"
#include "fuzz/ReportChecks.h"
#include "macos/sources/described/formats/SystemReport/SystemProfilerXml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace macos::described;
    std::string_view text = fuzz::Text(data, size);
    (void)LooksLikeSystemProfilerXml(text);
    SystemReport report = ReadSystemProfilerXml(text);
    fuzz::CheckReport(text, report, fuzz::ReportLines::NotGiven);
    return 0;
}
