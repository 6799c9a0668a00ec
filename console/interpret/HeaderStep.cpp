/*
 * Builds a node's four Header lines from procedure 2. HeaderStep maps the configuration to the
 * machine list the agent checks, calls the agent with a zeroed buffer and passes the status and
 * machine text to InterpretHeader. Only the status ERROR_BAD_DEVICE marks the machine uncertified.
 * Any other status, a failed call included, counts as certified and passes.
 */
#include "console/interpret/HeaderStep.h"

#include "agent/include/NodeAgentClient.h"
#include "console/interpret/AgentText.h"
#include "console/text/ConsoleText.h"
#include "platform/win32/WinError.h"
#include "resources/console/StringIds.h"

#include <array>

namespace console::interpret {
namespace {

constexpr std::size_t kHeaderLines = 4;
// HeaderSelector sends this configuration as 0. For example, 2 becomes 0 while 0, 1 and 3 pass
// through unchanged.
constexpr LONG kMarden = 2;
// Procedure 2's status for a machine that is not on the configuration's list.
constexpr RPC_STATUS kNotCertified = ERROR_BAD_DEVICE;

// Configurations 0 to 3 each have their own message. Any other value gives an empty fourth line.
std::u16string NotCertifiedMessage(LONG configuration) {
    switch (configuration) {
    case 0:
        return ConsoleText(console_strings::kNotCertifiedTessel);
    case 1:
        return ConsoleText(console_strings::kNotCertifiedOrrin);
    case 2:
        return ConsoleText(console_strings::kNotCertifiedMarden);
    case 3:
        return ConsoleText(console_strings::kNotCertifiedKelby);
    default:
        return {};
    }
}

} // namespace

LONG HeaderSelector(LONG configuration) {
    return configuration == kMarden ? 0 : configuration;
}

void InterpretHeader(RPC_STATUS status, const std::u16string& machineText, LONG configuration, int node,
                     const std::u16string& computerName, store::StagingArrays& staging) {
    store::ReportLines* lines = staging.Lines(node, store::StagingArray::Header);
    if (lines == nullptr) {
        return;
    }
    const bool certified = status != kNotCertified;
    // Node 1 gets the Node 1 label; every other node number gets the Node 2 label.
    const UINT label = node == 1 ? console_strings::kNode1Label : console_strings::kNode2Label;
    *lines = store::ReportLines(kHeaderLines);
    (*lines)[0] = ConsoleText(certified ? console_strings::kPass : console_strings::kFail);
    (*lines)[1] = ConsoleText(label) + machineText;
    (*lines)[2] = ConsoleText(console_strings::kHostnameOpen) + computerName +
                  ConsoleText(console_strings::kHostnameClose);
    if (!certified) {
        (*lines)[3] = NotCertifiedMessage(configuration);
    }
}

void HeaderStep(handle_t binding, LONG configuration, int node, const std::u16string& computerName,
                store::StagingArrays& staging) {
    std::array<WCHAR, nodeagent::kModelChars> machine{};
    const RPC_STATUS status = nodeagent::GetMachineModel(binding, HeaderSelector(configuration),
                                                         machine.data(), nodeagent::kModelChars);
    // A call that failed leaves the buffer as it was, empty: the header then passes with no text.
    InterpretHeader(status, AgentText(machine), configuration, node, computerName, staging);
}

} // namespace console::interpret
