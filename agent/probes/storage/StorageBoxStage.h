#pragma once
// Procedure 9's storage box check behind one port that answered the controller probe: the array
// controller on the port's buses, its firmware revision, and the storage box behind it.
#include "agent/probes/machine/ModelTables.h"
#include "agent/record/ResultRecordWriter.h"
#include "platform/win32/WinTypes.h"

#include <span>

namespace agent::probes {

// Whether a model row names a storage box at all (its first entry is not empty).
bool NamesAStorageBox(std::span<const StorageBoxEntry> boxes);

// Appends the check to `record`: its title; the warning while the cluster disk driver runs
// (nothing is sent to the devices then); else the firmware record of the first array controller
// (numbered by the process's firmware counter) and the box found, or the check's failure.
// Returns 0, the capabilities' or inventory's error, 1248 without an array controller, or the
// identify command's error.
DWORD CheckStorageBox(HANDLE port, std::span<const StorageBoxEntry> boxes,
                      resultrecord::ResultRecordWriter& record);

} // namespace agent::probes
