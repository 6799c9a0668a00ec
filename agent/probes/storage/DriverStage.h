#pragma once
// Procedure 9's driver check: the ports of the fibre channel controllers, the driver's version,
// and the storage box check behind each controller that answers.
#include "agent/probes/machine/ModelTables.h"
#include "agent/record/ResultRecordWriter.h"
#include "platform/win32/WinTypes.h"

#include <span>

namespace agent::probes {

// Walks the ports from index 0 until `adapters` of them have answered the controller probe
// (or the ports run out), appending the driver version of the first that reports one and the
// storage box check of each that answers. 0 when a version was reported; 2001 otherwise,
// after the failure's messages.
DWORD CheckStorageDriver(std::size_t adapters, std::span<const StorageBoxEntry> boxes,
                         resultrecord::ResultRecordWriter& record);

} // namespace agent::probes
