#pragma once
// The drives of this computer that may lie on the shared storage, described for the other node.
#include "agent/coordination/DriveRecord.h"
#include "agent/probes/storage/StorageFamily.h"
#include "platform/win32/WinTypes.h"

#include <vector>

namespace agent::probes {

// The fixed drives, in the order GetLogicalDriveStringsW lists them, whose driver accepts the
// family's miniport request (Orrin: the Emulex revision request; Tessel and Marden: the
// controller probe), each with its disk signature, partition and file system (fields whose
// query fails stay zero). At most kMaxDriveRecords; `more` tells that there were more.
// 0, or the error of a drive list that cannot be read whole.
DWORD ListCandidateDrives(StorageFamily family, std::vector<coordination::DriveRecord>& drives, bool& more);

} // namespace agent::probes
