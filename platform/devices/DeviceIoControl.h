#pragma once
// DeviceIoControl: a control request to a device opened with CreateFileW ("\\.\NAME"). What a
// code does, and what its input and output buffers hold, is the device's business; the drivers
// of the simulated computers declare theirs (HealthDriver.h, DetectionDriver.h, and the storage
// ports' and disks' in platform/storage/).
#include "platform/files/Handle.h"
#include "platform/win32/WinTypes.h"

// ERROR_INVALID_HANDLE for a handle that is not open; ERROR_INVALID_FUNCTION for an object that
// is no device or a code the device does not know; ERROR_INVALID_PARAMETER for a null buffer
// with a size, a null lpBytesReturned or an overlapped request; otherwise the device's answer
// (ERROR_INSUFFICIENT_BUFFER or ERROR_INVALID_PARAMETER when a buffer is too small for its
// record). lpBytesReturned gets the bytes written to the output buffer.
BOOL DeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode, LPVOID lpInBuffer, DWORD nInBufferSize,
                     LPVOID lpOutBuffer, DWORD nOutBufferSize, LPDWORD lpBytesReturned,
                     LPOVERLAPPED lpOverlapped);
