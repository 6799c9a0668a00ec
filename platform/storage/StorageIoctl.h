#pragma once
// The resets of the storage class: a bus reset (every logical unit on the bus of the device)
// and a device reset (the device alone). Either clears the SCSI-2 reservations it reaches.
#include "platform/devices/IoControlCodes.h"
#include "platform/win32/WinTypes.h"

constexpr DWORD IOCTL_STORAGE_BASE = FILE_DEVICE_MASS_STORAGE;
constexpr DWORD IOCTL_STORAGE_RESET_BUS =
    CTL_CODE(IOCTL_STORAGE_BASE, 0x0400, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);
constexpr DWORD IOCTL_STORAGE_RESET_DEVICE =
    CTL_CODE(IOCTL_STORAGE_BASE, 0x0401, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);
static_assert(IOCTL_STORAGE_RESET_BUS == 0x2DD000 && IOCTL_STORAGE_RESET_DEVICE == 0x2DD004);

// The input (and output) of either reset: the path identifier of the bus, one byte.
struct STORAGE_BUS_RESET_REQUEST {
    BYTE PathId;
};
static_assert(sizeof(STORAGE_BUS_RESET_REQUEST) == 1);
