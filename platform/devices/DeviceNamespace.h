#pragma once
// The devices of the computer a process runs on, as CreateFileW opens them by "\\.\NAME":
// the system health driver "\\.\VltHlth" and the PCI detection driver "\\.\NetDTect", built
// in the process from the computer's hardware profile, and the storage devices
// (platform/storage/StorageDeviceNames.h).
#include "platform/win32/WinTypes.h"

#include <string_view>

namespace platform::devices {

// The NAME of "\\.\NAME" (no further backslash); false for any other path.
bool ParseDevicePath(std::u16string_view path, std::u16string_view& name);

// Opens device `name` (ignoring case). ERROR_FILE_NOT_FOUND when the computer has no such
// device or it is not there now (a detection driver whose service does not run).
DWORD OpenDevice(std::u16string_view name, HANDLE& handle);

} // namespace platform::devices
