#pragma once
// Locking memory for a driver: VirtualLock marks a range of a GlobalAlloc block as locked, and a
// simulated driver writes to a caller's address only inside such a range. The pages are not
// pinned on Linux: nothing pages them out from under a simulated driver.
#include "platform/win32/WinTypes.h"

// ERROR_INVALID_PARAMETER for an empty range; ERROR_NOACCESS for a range outside the blocks of
// GlobalAlloc. Locks do not nest: a range is locked or not.
BOOL VirtualLock(LPVOID lpAddress, SIZE_T dwSize);
// ERROR_NOT_LOCKED when the range was not locked as a whole.
BOOL VirtualUnlock(LPVOID lpAddress, SIZE_T dwSize);

namespace platform {

// Copies `size` bytes to 32-bit `address` when [address, address + size) lies in a locked
// range, as a driver writes to its caller's buffer; false (nothing written) otherwise.
bool WriteLockedMemory(DWORD address, const void* data, SIZE_T size);

} // namespace platform
