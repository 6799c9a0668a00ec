#pragma once
// One node's pass of a verification run, on a thread of its own: deploy the agent (removing what
// a failed install left, waiting 1000 ms and trying once more), bind to it over "ncacn_np" with
// the caller's own credentials, check that it answers (procedure 0) and admits the caller
// (procedure 1), then run the header, network, storage and system software steps in that order,
// each whatever the one before gave, and publish the node's addresses.
#include "console/run/RunBindings.h"
#include "console/run/RunProgress.h"
#include "console/run/VerificationState.h"
#include "platform/win32/WinTypes.h"

namespace console::run {

struct NodeWorkerParams {
    LONG configuration = 0;
    int nodeNumber = 0; // 1 or 2
};

// Returns 0 after a complete pass (or when the agent did not answer procedure 0), else the
// status that ended the pass early. A pass that ends early writes no lines.
DWORD NodeWorker(const NodeWorkerParams& params, VerificationState& state, RunBindings& bindings,
                 RunProgress* progress);

} // namespace console::run
