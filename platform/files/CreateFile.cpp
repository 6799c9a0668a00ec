/*
 * CreateFileW decides from the path alone whether to open a named pipe or a device. Both kinds are
 * opened only with OPEN_EXISTING. Share mode, security attributes and template handle play no
 * part.
 */
#include "platform/files/CreateFile.h"

#include "platform/devices/DeviceNamespace.h"
#include "platform/pipes/Pipe.h"
#include "platform/pipes/PipeName.h"
#include "platform/text/Utf16.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"

HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD, LPSECURITY_ATTRIBUTES,
                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE) {
    if (lpFileName == nullptr) {
        return platform::Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    }
    std::u16string_view path = platform::WideView(lpFileName);
    platform::PipePath pipe;
    std::u16string_view device;
    DWORD status = ERROR_PATH_NOT_FOUND;
    HANDLE handle = INVALID_HANDLE_VALUE;
    // Pipe syntax is tried first. Overlapped pipe handles are refused as well.
    if (platform::ParsePipePath(path, pipe)) {
        status = dwCreationDisposition != OPEN_EXISTING || (dwFlagsAndAttributes & FILE_FLAG_OVERLAPPED) != 0
                     ? ERROR_INVALID_PARAMETER
                     : platform::OpenPipeClient(path, dwDesiredAccess, handle);
    } else if (platform::devices::ParseDevicePath(path, device)) {
        status = dwCreationDisposition != OPEN_EXISTING ? ERROR_INVALID_PARAMETER
                                                        : platform::devices::OpenDevice(device, handle);
    }
    // A path that is neither a pipe nor a device keeps ERROR_PATH_NOT_FOUND.
    return platform::Finish(status, handle, INVALID_HANDLE_VALUE);
}
