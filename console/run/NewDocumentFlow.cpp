/*
 * Runs a new document's whole flow: the verification run with a RunBindings that outlives its
 * workers, then in a two-node run the cross-node ping over those same bindings, and last the agent
 * removal on each node. The bindings live in an inner block, so their destructor frees every
 * handle before any agent is removed. CrossNodePing reads the address tables the workers published
 * and writes its lines straight into the document, not into the staging arrays.
 */
#include "console/run/NewDocumentFlow.h"

#include "agent/include/NodeAgentBufferSizes.h"
#include "agent/include/NodeAgentClient.h"
#include "console/deploy/AgentDeployment.h"
#include "console/interpret/CrossNodePing.h"
#include "console/run/RunBindings.h"
#include "console/run/RunVerification.h"
#include "console/store/StoreLine.h"

#include <algorithm>

namespace console::run {
namespace {

// Each node's agent pings every address of the other node, node 1 first; the lines go straight
// into the document's Ping category of the pinging node.
void CrossNodePing(VerificationState& state, RunBindings& bindings, store::CMDIEXAMPLEDoc& document,
                   RunProgress* progress) {
    for (int node = 1; node <= 2; ++node) {
        // 3 - node maps node 1 to 2 and node 2 to 1.
        const int other = 3 - node;
        const interpret::NodeAddresses& own = state.addressTables.at(static_cast<std::size_t>(node - 1));
        const interpret::NodeAddresses& others = state.addressTables.at(static_cast<std::size_t>(other - 1));
        // An adapter with no addresses counts as nothing, so the other node needs at least one
        // non-empty adapter entry.
        const bool anythingToPing = std::any_of(others.adapters.begin(), others.adapters.end(),
                                                [](const auto& addresses) { return !addresses.empty(); });
        // A skipped node reports no Ping step and gets no lines.
        if (!interpret::HasUsableAddress(own) || !anythingToPing) {
            continue; // nothing to ping from, or nothing to ping
        }
        if (progress != nullptr) {
            progress->StepStarted(node, state.selection.computers.at(static_cast<std::size_t>(node - 1)),
                                  RunStep::Ping);
        }
        handle_t binding = bindings.Slot(node);
        // Each call pads the command with zeros to kCommandChars and gives the agent a zero-filled
        // output buffer of kCommandOutputChars whose first character is '0'.
        const interpret::RunCommand run = [binding](const std::u16string& command, std::u16string& output,
                                                    LONG& length) {
            std::u16string commandBuffer = command;
            commandBuffer.resize(nodeagent::kCommandChars, u'\0');
            output.assign(nodeagent::kCommandOutputChars, u'\0');
            output[0] = u'0';
            return nodeagent::RunCommand(binding, commandBuffer.data(), nodeagent::kCommandChars,
                                         output.data(), nodeagent::kCommandOutputChars, &length);
        };
        const std::vector<std::u16string> lines = interpret::PingLines(own, others, run);
        store::ReportLines& target = document.Lines(node, store::ReportCategory::Ping);
        // Lines are stored in order, each with its index and the line count; only the first passes
        // true as the last argument.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            store::StoreLineFlagReset(target, lines[i], i, lines.size(), i == 0);
        }
    }
}

} // namespace

void RunNewDocument(VerificationState& state, store::CMDIEXAMPLEDoc& document, RunProgress* progress) {
    // Any node count other than 2 runs as one node.
    const int nodes = state.selection.nodeCount == 2 ? 2 : 1;
    {
        RunBindings bindings;
        RunVerification(state, bindings, document, progress);
        if (nodes == 2) {
            CrossNodePing(state, bindings, document, progress);
        }
    }
    // Removal runs for every node whatever the verification or the ping gave, since neither
    // outcome is checked here.
    for (int node = 1; node <= nodes; ++node) {
        const std::u16string& computer = state.selection.computers.at(static_cast<std::size_t>(node - 1));
        if (progress != nullptr) {
            progress->StepStarted(node, computer, RunStep::Remove);
        }
        deploy::RemoveAgent(computer.c_str());
    }
}

} // namespace console::run
