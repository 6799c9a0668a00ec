#pragma once
// The storage devices of the computer a process runs on, as CreateFileW opens them by
// "\\.\NAME": the ports "FibreArray<n>:0" and "scsi<n>:" of its profile's [[storage_port]]
// entries and the drives "<letter>:" of its [[drive]] entries (a remote drive has no device).
#include "platform/files/Handle.h"
#include "platform/win32/WinTypes.h"

#include <memory>
#include <string_view>

namespace platform::storage {

// The device of NAME (ignoring case); ERROR_FILE_NOT_FOUND when the computer has no such
// storage device or NAME names none.
DWORD OpenStorageDevice(std::u16string_view name, std::shared_ptr<KernelObject>& device);

} // namespace platform::storage
