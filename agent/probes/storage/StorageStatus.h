#pragma once
// The results of the storage procedures that are the agent's own rather than a system error.
#include "platform/win32/WinError.h"
#include "platform/win32/WinTypes.h"

namespace agent::probes {

inline constexpr DWORD kNoControllerSlot = ERROR_BAD_DEVICE;          // 1200
inline constexpr DWORD kNoDriverVersion = ERROR_BAD_DRIVER;           // 2001
inline constexpr DWORD kStorageDeviceNotFound = ERROR_NO_SUCH_DEVICE; // 1248
inline constexpr DWORD kNoSharedDrive = 2;
inline constexpr DWORD kDiskTestFailed = ERROR_GEN_FAILURE; // 31: a disk failed its reserve/release test
// A record lost items for lack of room: the test they belong to cannot pass.
inline constexpr DWORD kRecordIncomplete = ERROR_INSUFFICIENT_BUFFER; // 122

} // namespace agent::probes
