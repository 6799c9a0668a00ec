/*
 * Builds a node's System software lines from two agent calls. SystemSoftwareStep first asks for
 * the operating system text. Only when that call returns RPC_S_OK does it ask for the cluster
 * code, node state, cluster name and version, which it collects into a ClusterAnswer.
 * InterpretSystemSoftware turns the status, the text and the optional answer into one fixed set of
 * lines per cluster code. It then hands them line by line to the node's staging slot.
 */
#include "console/interpret/SystemSoftwareStep.h"

#include "agent/include/NodeAgentClient.h"
#include "console/interpret/AgentText.h"
#include "console/store/StoreLine.h"
#include "console/text/ConsoleText.h"
#include "platform/win32/WinError.h"
#include "resources/console/StringIds.h"

#include <array>
#include <vector>

namespace console::interpret {
namespace {

constexpr LONG kNodeUp = 0;

// Maps the agent's node state to its text: -1 to 3 each have their own text, and any other value
// gives the no-cluster-state text.
std::u16string NodeStateText(LONG nodeState) {
    switch (nodeState) {
    case -1:
        return ConsoleText(console_strings::kNodeUnavailable);
    case 0:
        return ConsoleText(console_strings::kNodeUp);
    case 1:
        return ConsoleText(console_strings::kNodeDown);
    case 2:
        return ConsoleText(console_strings::kNodePaused);
    case 3:
        return ConsoleText(console_strings::kNodeJoining);
    default:
        return ConsoleText(console_strings::kNoClusterState);
    }
}

// The lines of each case; none for a cluster code the agent does not give.
std::vector<std::u16string> SystemSoftwareLines(RPC_STATUS osStatus, const std::u16string& osText,
                                                const std::optional<ClusterAnswer>& cluster) {
    using namespace console_strings;
    // A missing answer is how a failed OS call arrives here, so both cases give the same two
    // lines: FAIL, then the OS text with the Enterprise-required note appended.
    if (osStatus != RPC_S_OK || !cluster) {
        return {ConsoleText(kFail), osText + ConsoleText(kEnterpriseRequired)};
    }
    const std::u16string warn = ConsoleText(kWarn);
    // Code 0 is the only PASS case; codes 1 to 4 each stop at the first part that was missing and
    // show the lines up to it under WARN.
    switch (cluster->clusterCode) {
    case 0:
        // Eight lines; the last is the info word only when the node state is 0 (up), otherwise a
        // single blank, so state 1 gives the down text followed by a blank.
        return {ConsoleText(kPass),
                osText,
                ConsoleText(kMscsInstalled),
                ConsoleText(kClusterApiWorks),
                ConsoleText(kClusterNamePrefix) + cluster->clusterName,
                cluster->clusterVersion,
                ConsoleText(kClusterStatePrefix) + NodeStateText(cluster->nodeState),
                ConsoleText(cluster->nodeState == kNodeUp ? kInfo : kOneSpace)};
    case 1:
        return {warn, osText, ConsoleText(kMscsNotInstalled)};
    case 2:
        return {warn, osText, ConsoleText(kMscsInstalled), ConsoleText(kClusterApiBroken)};
    case 3:
        return {warn, osText, ConsoleText(kMscsInstalled), ConsoleText(kClusterApiWorks),
                ConsoleText(kNoClusterName)};
    case 4:
        return {warn, osText, ConsoleText(kMscsInstalled), ConsoleText(kClusterApiWorks),
                ConsoleText(kNoClusterNode)};
    // An unknown code gives no lines, and InterpretSystemSoftware then hands nothing to the store
    // for this node.
    default:
        return {};
    }
}

} // namespace

void InterpretSystemSoftware(RPC_STATUS osStatus, const std::u16string& osText,
                             const std::optional<ClusterAnswer>& cluster, int node,
                             store::StagingArrays& staging) {
    store::ReportLines* lines = staging.Lines(node, store::StagingArray::SystemSoftware);
    if (lines == nullptr) {
        return;
    }
    // Each line is handed over with its index and the case's total count, so the store sees the
    // length of the case with every line.
    std::vector<std::u16string> caseLines = SystemSoftwareLines(osStatus, osText, cluster);
    const std::size_t size = caseLines.size();
    for (std::size_t index = 0; index < size; ++index) {
        store::StoreLineIndexReset(*lines, std::move(caseLines[index]), index, size);
    }
}

void SystemSoftwareStep(handle_t binding, const std::u16string& computerName, int node,
                        store::StagingArrays& staging) {
    // Zero-filled, so the buffer holds no stale characters if the agent writes nothing into it.
    std::array<WCHAR, nodeagent::kOsVersionChars> osText{};
    const RPC_STATUS osStatus = nodeagent::GetOsVersion(binding, osText.data(), nodeagent::kOsVersionChars);
    if (osStatus != RPC_S_OK) {
        // Procedure 4 is skipped when procedure 3 fails; the empty optional selects the failure
        // lines.
        InterpretSystemSoftware(osStatus, AgentText(osText), std::nullopt, node, staging);
        return;
    }
    ClusterAnswer cluster;
    std::array<WCHAR, nodeagent::kClusterNameChars> clusterName{};
    std::array<WCHAR, nodeagent::kClusterVersionChars> clusterVersion{};
    // The returned status is not used: the cluster code says what was found. A call that fails
    // leaves the code and the state at 0.
    nodeagent::GetClusterInfo(binding, computerName.c_str(), &cluster.clusterCode, &cluster.nodeState,
                              clusterName.data(), nodeagent::kClusterNameChars, clusterVersion.data(),
                              nodeagent::kClusterVersionChars);
    cluster.clusterName = AgentText(clusterName);
    cluster.clusterVersion = AgentText(clusterVersion);
    // osStatus is RPC_S_OK on this path, so the case is chosen by cluster.clusterCode alone.
    InterpretSystemSoftware(osStatus, AgentText(osText), cluster, node, staging);
}

} // namespace console::interpret
