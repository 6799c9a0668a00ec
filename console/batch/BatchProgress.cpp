#include "console/batch/BatchProgress.h"

#include "platform/text/Utf16.h"

#include <cstdio>

namespace console::batch {
namespace {

const char* StepText(run::RunStep step) {
    switch (step) {
    case run::RunStep::Deploy:
        return "deploying the agent";
    case run::RunStep::Redeploy:
        return "deployment failed; removing what it left and trying once more";
    case run::RunStep::Connect:
        return "connecting to the agent (procedures 0 and 1)";
    case run::RunStep::Header:
        return "machine identification (procedure 2)";
    case run::RunStep::AdapterSlots:
        return "network adapter slots (procedure 5)";
    case run::RunStep::TcpIp:
        return "TCP/IP configuration (procedure 7)";
    case run::RunStep::Domain:
        return "domain membership (procedure 6)";
    case run::RunStep::Storage:
        return "storage tests (procedures 9 to 13, by configuration)";
    case run::RunStep::SystemSoftware:
        return "system software tests (procedures 3 and 4)";
    case run::RunStep::Ping:
        return "pinging the other node's addresses (procedure 8)";
    case run::RunStep::Remove:
        return "removing the agent";
    }
    return "";
}

} // namespace

void BatchProgress::StepStarted(int /*node*/, const std::u16string& computer, run::RunStep step) {
    // One write per line, so that the lines of two workers do not interleave.
    const std::string line = platform::ToUtf8(computer) + ": " + StepText(step) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

} // namespace console::batch
