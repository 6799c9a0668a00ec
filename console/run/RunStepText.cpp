/*
 * Turns a run step into words by mapping it to a string id and loading that id through
 * ConsoleText.
 */
#include "console/run/RunStepText.h"

#include "console/text/ConsoleText.h"
#include "resources/console/StringIds.h"

namespace console::run {
namespace {

// Each enumerator has its own id, so a new RunStep needs a case here and a string id.
UINT StepTextId(RunStep step) {
    switch (step) {
    case RunStep::Deploy:
        return console_strings::kStepDeploy;
    case RunStep::Redeploy:
        return console_strings::kStepRedeploy;
    case RunStep::Connect:
        return console_strings::kStepConnect;
    case RunStep::Header:
        return console_strings::kStepHeader;
    case RunStep::AdapterSlots:
        return console_strings::kStepAdapterSlots;
    case RunStep::TcpIp:
        return console_strings::kStepTcpIp;
    case RunStep::Domain:
        return console_strings::kStepDomain;
    case RunStep::Storage:
        return console_strings::kStepStorage;
    case RunStep::SystemSoftware:
        return console_strings::kStepSystemSoftware;
    case RunStep::Ping:
        return console_strings::kStepPing;
    case RunStep::Remove:
        return console_strings::kStepRemove;
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer; it then
    // reads as the deploy text.
    return console_strings::kStepDeploy;
}

} // namespace

std::u16string RunStepText(RunStep step) {
    return ConsoleText(StepTextId(step));
}

} // namespace console::run
