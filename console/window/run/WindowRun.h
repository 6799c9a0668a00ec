#pragma once
// A new document's run from the window: the verification, the cross-node ping and the removal
// of the agents (console/run/NewDocumentFlow.h) on a worker thread, while the progress window
// keeps the program modal and painting. Returns when all of it has ended.
#include "console/run/VerificationState.h"
#include "console/store/CMDIEXAMPLEDoc.h"

class QWidget;

namespace console::window {

void RunWithProgressWindow(QWidget* parent, run::VerificationState& state, store::CMDIEXAMPLEDoc& document);

} // namespace console::window
