#pragma once
// The system root of the computer this process runs on, as both installer programs read it:
// SystemRoot of HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion.
#include "platform/win32/WinTypes.h"

#include <string>

namespace inf {

// Reads it with a buffer of `capacityBytes`. The registry's status, or ERROR_BAD_FORMAT for a
// value that is no drive path ("C:\WINNT").
DWORD ReadSystemRoot(DWORD capacityBytes, std::u16string& out);

} // namespace inf
