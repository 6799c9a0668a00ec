/*
 * Runs the verification with one thread per node, all sharing the state, the bindings and the
 * progress sink, while a fresh mailbox serves the agents' callbacks. The threads are joined inside
 * the inner block, before the mailbox and its registration go away. Only after that are the staged
 * lines moved into the document, with the fail text loaded through ConsoleText.
 */
#include "console/run/RunVerification.h"

#include "agent/include/NodeAgentClient.h"
#include "console/run/NodeWorker.h"
#include "console/run/RelayMailbox.h"
#include "console/store/TransferResults.h"
#include "console/text/ConsoleText.h"
#include "resources/console/StringIds.h"

#include <system_error>
#include <thread>
#include <vector>

namespace console::run {
namespace {

// Serves the agents' callbacks from `mailbox` while it lives.
class CallbackScope {
public:
    explicit CallbackScope(RelayMailbox& mailbox) { nodeagent::SetCallbackRoutines(&mailbox); }
    ~CallbackScope() { nodeagent::SetCallbackRoutines(nullptr); }
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;
};

} // namespace

void RunVerification(VerificationState& state, RunBindings& bindings, store::CMDIEXAMPLEDoc& document,
                     RunProgress* progress) {
    state.runStarted = true;
    const TestSelection& selection = state.selection;
    {
        RelayMailbox mailbox; // empty, and gone once every worker has ended
        // Declared after the mailbox, so it is destroyed first and the routines are set back to
        // null before the mailbox goes.
        const CallbackScope callbacks(mailbox);
        std::vector<std::thread> workers;
        const int nodes = selection.nodeCount == 2 ? 2 : 1;
        for (int node = 1; node <= nodes; ++node) {
            const NodeWorkerParams params{selection.configuration, node};
            try {
                workers.emplace_back(
                    [params, &state, &bindings, progress] { NodeWorker(params, state, bindings, progress); });
            } catch (const std::system_error&) {
                // A worker that cannot be started leaves its node's categories empty.
            }
        }
        for (std::thread& worker : workers) {
            // Each thread must be joined before the block ends, since destroying a joinable
            // std::thread calls std::terminate.
            worker.join();
        }
    }
    // Runs even when no worker could be started.
    store::TransferResults(selection.configuration, selection.nodeCount, state.staging,
                           ConsoleText(console_strings::kFail), document);
}

} // namespace console::run
