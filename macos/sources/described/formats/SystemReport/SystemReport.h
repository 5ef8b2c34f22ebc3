// What a Mac's System Report states, as the readers of its two forms hand it on: the text that
// `system_profiler` prints and the XML property list of a `.spx` file (what `system_profiler -xml`
// prints). Each reader only finds where a fact is written; one mapping (FromSystemReport) turns
// what they found into facts of the machine model, the same for both forms.
//
// A System Report is a lossy witness: it rounds (clocks to two decimals, memory to whole units),
// hides what its detail level leaves out (serial numbers at -detailLevel mini), and lists drives
// by bus, not in the order the kernel registered them. The mapping keeps what it states exactly,
// keeps the precision of what it rounds, and leaves failed what it does not state.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "macos/sources/described/facts/Imported.h"

namespace macos::described {

// The facts of the report's overview sections (Hardware Overview, System Software Overview, or
// the SPHardwareDataType and SPSoftwareDataType items) that the mapping reads.
enum class ReportFact {
    ModelIdentifier,  // "Model Identifier: MacBookPro8,3" (10.4: "Machine Model")
    SerialNumber,     // "Serial Number (system)" (10.4: "Serial Number")
    HardwareUUID,     // "Hardware UUID"
    SystemVersion,    // "System Version: Mac OS X 10.5.8 (9L31a)"
    KernelVersion,    // "Kernel Version: Darwin 9.8.0"
    ComputerName,     // "Computer Name"
    UserName,         // "User Name: Full Name (short)"
    Memory,           // "Memory: 2 GB"
    TotalCores,       // "Total Number of Cores: 8 (4 performance and 4 efficiency)"
    NumberOfCPUs,     // 10.4 and PowerPC: "Number Of CPUs: 2"
    ProcessorName,    // "Processor Name", "CPU Type" (10.4), "Chip" (Apple silicon)
    ProcessorSpeed,   // "Processor Speed: 2.3 GHz", "CPU Speed" (10.4)
    BusSpeed,         // "Bus Speed: 1,07 GHz"
    HyperThreading,   // "Hyper-Threading Technology: Enabled"
    Count
};

// A value as the report prints it (for the XML form, a string or a number as its text), and the
// 1-based line it stands on (0 where the form gives no line).
struct ReportValue {
    std::string text;
    size_t line = 0;
};

// A hardware address the report gives for a network interface, in whichever section gives it:
// a network service ("Ethernet: MAC Address"), an Ethernet card, the Wi-Fi interfaces.
struct ReportAddress {
    std::string interface;  // the BSD name, "en0"
    ReportValue address;    // as printed, "00:14:51:61:ef:08"
};

// A drive of a storage bus section (ATA, Serial-ATA, SAS, SCSI, NVMExpress, Fibre Channel: every
// device entry; USB, FireWire, card readers: the entries with a whole-disk BSD name).
struct ReportDrive {
    std::optional<ReportValue> bsdName;  // the whole disk, "disk0"; absent: no media, no disk
    std::optional<ReportValue> serial;   // "Serial Number" as printed, blanks kept; absent: none shown
    size_t line = 0;                     // where the drive's entry starts
};

struct SystemReport {
    // The first statement of each overview fact, by ReportFact.
    std::optional<ReportValue> facts[size_t(ReportFact::Count)];
    // Each later statement of an overview fact (a second Hardware Overview), in report order.
    std::vector<std::pair<ReportFact, ReportValue>> restated;
    std::vector<ReportAddress> addresses;  // in report order
    std::vector<ReportDrive> drives;       // in report order
    // What could not be read, by line.
    std::vector<SourceWarning> warnings;
};

// Where each overview fact is written: the labels the text prints it under, within the overview
// section named, and the keys the XML gives it under, within the data type named. Labels compare
// without regard to ASCII case ("Number Of CPUs", "Number of CPUs").
struct ReportFactLocation {
    ReportFact fact;
    std::string_view section;  // "Hardware Overview" or "System Software Overview"
    std::vector<std::string_view> labels;
    std::string_view dataType;  // "SPHardwareDataType" or "SPSoftwareDataType"
    std::vector<std::string_view> keys;
};
const std::vector<ReportFactLocation>& ReportFactLocations();
// Whether two labels are the same but for the case of ASCII letters, as the report's labels vary
// between releases.
bool SameLabel(std::string_view a, std::string_view b);
// The fact a label of the named overview section states, or Count for none.
ReportFact FactOfLabel(std::string_view section, std::string_view label);
// The fact a key of an item of the named data type states, or Count for none.
ReportFact FactOfKey(std::string_view dataType, std::string_view key);

// The facts of the machine the report states (see the table in SystemReport.cpp), with a warning
// for each stated value that cannot be read. The report's warnings are carried over.
Imported FromSystemReport(SystemReport report);

}  // namespace macos::described
