#pragma once
// The operations of the reserve/release test on a disk of this computer, as node 2 runs them
// on its own side and node 1 runs them for node 2's commands.
#include "agent/probes/storage/StorageFamily.h"
#include "platform/win32/WinTypes.h"

#include <string>

namespace agent::probes {

// Outcome of a step: 0 when it went as expected, 1 when not.
inline constexpr DWORD kStepAsExpected = 0;
inline constexpr DWORD kStepNotAsExpected = 1;

// Bus reset of the disk's bus: 1 when the request fails; else, after 6000 ms (and, for Tessel
// and Marden, a REQUEST SENSE whose answer is not looked at), 0.
DWORD ResetBus(HANDLE disk, StorageFamily family);

// Device reset of the disk: as ResetBus, waiting 1000 ms.
DWORD ResetDevice(HANDLE disk, StorageFamily family);

// Reserve or release the disk, expecting success (`expectSuccess`) or failure: 0 when the
// request came out as expected, else 1.
DWORD ReserveDisk(HANDLE disk, bool expectSuccess);
DWORD ReleaseDisk(HANDLE disk, bool expectSuccess);

// The physical drive number of drive `letter`: the digits after "Harddisk" in the device path
// behind "X:"; empty when the path is no "\Device\Harddisk" path or cannot be read.
std::u16string DiskNumberOf(WCHAR letter);

} // namespace agent::probes
