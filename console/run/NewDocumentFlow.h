#pragma once
// What a new document does once the selection is made: the verification run, the cross-node
// ping in a two-node run, and the removal of the agents from every node, whatever the run gave.
#include "console/run/RunProgress.h"
#include "console/run/VerificationState.h"
#include "console/store/CMDIEXAMPLEDoc.h"

namespace console::run {

void RunNewDocument(VerificationState& state, store::CMDIEXAMPLEDoc& document, RunProgress* progress);

} // namespace console::run
