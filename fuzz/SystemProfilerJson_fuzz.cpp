// Any bytes as a System Report's JSON form: never a crash, an overread, a hang or an exception,
// and the report held to fuzz/ReportChecks.h, its facts on lines the text has.
// The seeds in seeds/spjson/ are small made-up reports (a number_processors of each form, numbers
// as strings, a byte-order mark, an unknown data type, JSON of neither kind) and the MacBook Pro
// 8,3's `.spx` written as JSON, cut down to its overview, network and storage sections.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzInput.h"
#include "fuzz/ReportChecks.h"
#include "macos/sources/described/formats/SystemReport/SystemProfilerJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace macos::described;
    std::string_view text = fuzz::Text(data, size);
    (void)LooksLikeSystemProfilerJson(text);
    SystemReport report = ReadSystemProfilerJson(text);
    fuzz::CheckReport(text, report, fuzz::ReportLines::Given);
    return 0;
}
