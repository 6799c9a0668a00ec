#pragma once
// The storage ports of this computer, opened by index as the storage probes walk them, and the
// device of a drive letter.
#include "agent/probes/ScopedResources.h"
#include "platform/win32/WinTypes.h"

namespace agent::probes {

// Port `index`: "\\.\FibreArray<index>:0" first, "\\.\scsi<index>:" second, for reading and
// writing, shared for both. Not open when neither name opens, which ends any walk over the
// ports; the last error is then the second open's.
ScopedFile OpenStoragePort(int index);

// "\\.\X:", opened as a port is.
ScopedFile OpenDriveDevice(WCHAR letter);

} // namespace agent::probes
