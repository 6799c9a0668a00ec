/*
 * Checks the handle and the arguments of a device control request, then passes it to the handle's
 * kernel object. The last error is set to the resulting status, success included.
 */
#include "platform/devices/DeviceIoControl.h"

#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"

BOOL DeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode, LPVOID lpInBuffer, DWORD nInBufferSize,
                     LPVOID lpOutBuffer, DWORD nOutBufferSize, LPDWORD lpBytesReturned,
                     LPOVERLAPPED lpOverlapped) {
    // Zeroed before any check, so every failed call reports no bytes written.
    if (lpBytesReturned != nullptr) {
        *lpBytesReturned = 0;
    }
    std::shared_ptr<platform::KernelObject> object = platform::ObjectOf(hDevice);
    DWORD status = ERROR_SUCCESS;
    // The handle is checked before the buffers, so a bad handle wins over bad parameters.
    if (!object) {
        status = ERROR_INVALID_HANDLE;
    } else if (lpOverlapped != nullptr || lpBytesReturned == nullptr ||
               (lpInBuffer == nullptr && nInBufferSize != 0) ||
               (lpOutBuffer == nullptr && nOutBufferSize != 0)) {
        status = ERROR_INVALID_PARAMETER;
    } else {
        status = object->DeviceControl(dwIoControlCode, lpInBuffer, nInBufferSize, lpOutBuffer,
                                       nOutBufferSize, *lpBytesReturned);
    }
    SetLastError(status);
    return status == ERROR_SUCCESS ? TRUE : FALSE;
}
