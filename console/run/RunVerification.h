#pragma once
// The verification run proper: sets the run-started flag, opens an empty relay mailbox that
// serves the agents' callbacks, runs one NodeWorker per node in parallel (node 2 only in a
// two-node run), waits for all of them and moves the staged lines into `document`.
#include "console/run/RunBindings.h"
#include "console/run/RunProgress.h"
#include "console/run/VerificationState.h"
#include "console/store/CMDIEXAMPLEDoc.h"

namespace console::run {

void RunVerification(VerificationState& state, RunBindings& bindings, store::CMDIEXAMPLEDoc& document,
                     RunProgress* progress);

} // namespace console::run
