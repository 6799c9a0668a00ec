#include "console/run/NewDocumentFlow.h"

#include "console/deploy/AgentDeployment.h"
#include "console/run/RunBindings.h"
#include "console/run/RunVerification.h"

namespace console::run {

void RunNewDocument(VerificationState& state, store::CMDIEXAMPLEDoc& document, RunProgress* progress) {
    const int nodes = state.selection.nodeCount == 2 ? 2 : 1;
    {
        RunBindings bindings;
        RunVerification(state, bindings, document, progress);
        // In a two-node run each node's agent pings every address of the other node here (node
        // 1, then node 2), on the run's bindings: the cross-node ping step joins with the network
        // interpretation. Until then the Ping category stays empty.
    }
    for (int node = 1; node <= nodes; ++node) {
        const std::u16string& computer = state.selection.computers.at(static_cast<std::size_t>(node - 1));
        if (progress != nullptr) {
            progress->StepStarted(node, computer, RunStep::Remove);
        }
        deploy::RemoveAgent(computer.c_str());
    }
}

} // namespace console::run
