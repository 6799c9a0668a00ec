#pragma once
// The console's verification state for the program's lifetime: the selection, the run-started
// flag (set by the first run and never cleared: one program start makes at most one run), the
// staged lines and NetStatus words of the run, and each node's published addresses.
#include "console/interpret/CrossNodePing.h"
#include "console/run/TestSelection.h"
#include "console/store/StagingArrays.h"

#include <array>
#include <atomic>

namespace console::run {

struct VerificationState {
    TestSelection selection;
    std::atomic<bool> runStarted = false;
    store::StagingArrays staging;
    std::array<interpret::NodeAddresses, 2> addressTables{};
};

} // namespace console::run
