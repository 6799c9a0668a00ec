/*
 * Runs procedures 5 and 7 against a node's agent, stores their lines in the node's staging
 * categories and derives its NetStatus word. AdapterSlotStep and TcpIpStep hand the agent buffers
 * that start with a blank. They copy the whole buffers, trailing NULs included, into strings for
 * the interpreters in AdapterSlotCheck and TcpIpCheck. TcpIpStep returns the parsed adapters.
 * SetNetStatus reads the Adapter slot and Domain lines, so those checks must be written first.
 */
#include "console/interpret/NetworkStep.h"

#include "agent/include/NodeAgentBufferSizes.h"
#include "agent/include/NodeAgentClient.h"
#include "console/interpret/AdapterSlotCheck.h"
#include "console/interpret/AgentText.h"
#include "console/interpret/NetStatus.h"
#include "console/interpret/TcpIpCheck.h"
#include "console/store/StoreLine.h"

#include <array>
#include <memory>

namespace console::interpret {
namespace {

// The agent's reply buffers that the console hands over with a single blank in them.
template <std::size_t Capacity> void StartWithBlank(std::array<WCHAR, Capacity>& buffer) {
    // Only the first character is set; the rest stays NUL from the callers' value-initialisation.
    buffer[0] = u' ';
}

// The empty name procedures 5 and 7 get in a one-node run.
const WCHAR* NameOrEmpty(const std::u16string& name) {
    // An empty name is passed as an empty C string, never as a null pointer.
    return name.c_str();
}

} // namespace

void AdapterSlotStep(handle_t binding, const std::u16string& otherNode, int node,
                     store::StagingArrays& staging) {
    store::ReportLines* target = staging.Lines(node, store::StagingArray::AdapterSlot);
    if (target == nullptr) {
        return;
    }
    std::array<WCHAR, nodeagent::kAdapterListChars> slots{};
    std::array<WCHAR, nodeagent::kOtherAdaptersChars> others{};
    StartWithBlank(slots);
    StartWithBlank(others);
    NicSlotAnswer answer;
    answer.status = nodeagent::GetNicSlots(binding, NameOrEmpty(otherNode), &answer.slotCount, slots.data(),
                                           nodeagent::kAdapterListChars, &answer.otherCount, others.data(),
                                           nodeagent::kOtherAdaptersChars);
    // The full capacity is copied, NULs after the agent's text included.
    answer.slotText = std::u16string(slots.begin(), slots.end());
    answer.otherText = std::u16string(others.begin(), others.end());
    const std::vector<std::u16string> lines = AdapterSlotLines(answer);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Every write carries the total line count of the answer.
        store::StoreLineIndexReset(*target, lines[i], i, lines.size());
    }
}

ParsedAdapters TcpIpStep(handle_t binding, const std::u16string& otherNode, int node,
                         store::StagingArrays& staging) {
    store::ReportLines* target = staging.Lines(node, store::StagingArray::TcpIp);
    store::ReportLines* subnet = staging.Lines(node, store::StagingArray::SubnetMask);
    if (target == nullptr || subnet == nullptr) {
        return {};
    }
    // Large: 10000 characters.
    const auto text = std::make_unique<std::array<WCHAR, nodeagent::kIpConfigChars>>();
    StartWithBlank(*text);
    LONG length = 0;
    const RPC_STATUS status = nodeagent::GetIpConfig(binding, NameOrEmpty(otherNode), text->data(),
                                                     nodeagent::kIpConfigChars, &length);
    TcpIpReport report = TcpIpLines(status, std::u16string(text->begin(), text->end()), length, node);
    // The adapter table's first write sizes it for every address of every adapter; the lines after
    // the end marker are dropped when the run's lines reach the document. A failure's fixed lines
    // (three or four, without an end marker) are stored as they are.
    std::size_t addresses = 0;
    for (const AdapterRecord& adapter : report.parsed.adapters) {
        addresses += adapter.addresses.size();
    }
    const bool table = !report.parsed.adapters.empty();
    // For two adapters with three addresses in all, the table expects 16 + 4*3 + 2*2 = 32 lines.
    // With no parsed adapter it expects exactly the failure's own line count.
    const std::size_t expected =
        table ? 16 + 4 * addresses + 2 * report.parsed.adapters.size() : report.lines.size();
    for (std::size_t i = 1; i < report.lines.size(); ++i) {
        store::StoreLineTcpIp(*target, report.lines[i], i, expected, true);
    }
    store::StoreLineTcpIp(*target, report.lines[0], 0, expected, true);
    for (std::size_t i = 0; i < report.subnetLines.size(); ++i) {
        // Only the first subnet line is written with the flag set.
        store::StoreLineFlagReset(*subnet, report.subnetLines[i], i, report.subnetLines.size(), i == 0);
    }
    // report is not used after this, so its adapters are moved out.
    return std::move(report.parsed);
}

void SetNetStatus(int node, store::StagingArrays& staging) {
    const store::ReportLines* slots = staging.Lines(node, store::StagingArray::AdapterSlot);
    const store::ReportLines* domain = staging.Lines(node, store::StagingArray::Domain);
    std::u16string* status = staging.NetStatus(node);
    // If any of the three is missing, the NetStatus string is left as it was.
    if (slots != nullptr && domain != nullptr && status != nullptr) {
        *status = NetStatus(*slots, *domain);
    }
}

} // namespace console::interpret
