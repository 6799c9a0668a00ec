#pragma once
// The slot lookup by identity that the storage probes make for their controllers.
#include "platform/win32/WinTypes.h"

#include <vector>

namespace agent::probes {

// The slot values of every adapter with this identity: first the PCI functions (bridges
// excluded) whose vendor is `vendorId` and whose device or subsystem identifier is `deviceId`,
// in scan order, each with its slot value (kSlotUnreadable when the health driver cannot tell
// it; at most 12); then, when `boardId` is not 0, the numbers of the occupied EISA slots whose
// compressed board identifier is `boardId`. Missing drivers give an empty PCI part or
// kSlotUnreadable values; unreadable EISA data an empty EISA part.
std::vector<WORD> LookUpSlotsByIdentity(WORD vendorId, WORD deviceId, DWORD boardId);

} // namespace agent::probes
