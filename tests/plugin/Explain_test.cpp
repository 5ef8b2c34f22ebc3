#include "cli/Explain.h"
#include "tests/support/CaptureTest.h"
#include <iostream>
namespace {
using namespace testing_support;
class ExplainTest : public CaptureTest {};
TEST_F(ExplainTest, Probe) {
    LoadCaptures({"macmini3-1_10.7_ioreg-lw0.txt", "macmini3-1_10.7_sysctl.txt"});
    for (const char* call : {"MachineID", "MACAddress", "PhysicalRAM", "UserName", "ProcessorCount(1)"}) {
        auto e = cli::ExplainCall(Module(), call);
        std::unique_ptr<cli::MachineIDExplanation> id;
        if (cli::IsMachineIDCall(call)) id.reset(new cli::MachineIDExplanation(cli::ExplainMachineID(Module())));
        for (auto& l : cli::ExplanationLines(e, id.get())) std::cout << l << "\n";
    }
}
}
