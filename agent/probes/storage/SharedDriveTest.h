#pragma once
// The shared drive test of a two-node run: each node lists its candidate drives, sends them to
// the other node through the console's mailbox, compares the two lists, reports every partition
// both see, and runs the reserve/release test on the disks that passed.
#include "agent/endpoint/StorageContext.h"
#include "agent/probes/storage/StorageFamily.h"
#include "platform/win32/WinTypes.h"

namespace agent::probes {

// Runs the test of `family` with the other node `otherNode` (null: none, so no drive can be
// shared), keeping the shared disks in `context`. Returns 0; 2 when no drive is shared; the
// drive list's error; the reserve/release test's result; 122 when items of the test were lost
// for lack of room (its verdict is then the fail verdict).
DWORD RunSharedDriveTest(StorageFamily family, StorageContext& context, const WCHAR* otherNode,
                         const SharedDriveReplies& replies);

} // namespace agent::probes
