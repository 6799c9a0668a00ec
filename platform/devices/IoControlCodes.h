#pragma once
// How a device control code is composed: the device type, the access the caller's handle needs,
// the function number and the way buffers travel, packed into 32 bits.
#include "platform/win32/WinTypes.h"

constexpr DWORD FILE_DEVICE_CONTROLLER = 0x00000004;
constexpr DWORD FILE_DEVICE_DISK = 0x00000007;
constexpr DWORD FILE_DEVICE_MASS_STORAGE = 0x0000002D;

constexpr DWORD METHOD_BUFFERED = 0;

constexpr DWORD FILE_ANY_ACCESS = 0;
constexpr DWORD FILE_READ_ACCESS = 0x0001;
constexpr DWORD FILE_WRITE_ACCESS = 0x0002;

constexpr DWORD CTL_CODE(DWORD deviceType, DWORD function, DWORD method, DWORD access) {
    return (deviceType << 16) | (access << 14) | (function << 2) | method;
}
