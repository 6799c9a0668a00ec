#pragma once
// The system health driver "\\.\VltHlth": it reads the system ROM into a caller's locked buffer
// and tells which chassis slot a PCI function sits in. Its requests, little-endian:
//
//   ROM read (IOCTL_VLTHLTH_READ_ROM, no input; the 12-byte request is the output buffer):
//     0  u32  physical address of the first byte (0xF0000 for the ROM)
//     4  u32  number of bytes
//     8  u32  address of the destination buffer (a GlobalAlloc block locked with VirtualLock)
//   Slot query (IOCTL_VLTHLTH_QUERY_SLOT, the same 4 bytes in and out):
//     0  u8   bus number
//     1  u8   device/function byte: device in bits 3 to 7, function in bits 0 to 2
//     2  u8   out: the slot number, 0 on the system board, 255 for an address it does not know
//     3  u8   reserved
#include "platform/win32/WinTypes.h"

inline constexpr const WCHAR* kHealthDevicePath = u"\\\\.\\VltHlth";

constexpr DWORD IOCTL_VLTHLTH_READ_ROM = 0x720E4;
constexpr DWORD IOCTL_VLTHLTH_QUERY_SLOT = 0x721F8;

namespace platform::devices {

struct RomReadRequest {
    DWORD physicalAddress = 0;
    DWORD length = 0;
    DWORD destination = 0;
};
inline constexpr DWORD kRomReadRequestSize = 12;

struct SlotQuery {
    BYTE bus = 0;
    BYTE deviceFunction = 0;
    BYTE slot = 0;
};
inline constexpr DWORD kSlotQuerySize = 4;

constexpr BYTE DeviceFunctionByte(BYTE device, BYTE function) {
    return static_cast<BYTE>((device << 3) | (function & 7));
}

// Encoders write the whole record; decoders read one only from `size` bytes that hold it whole
// (false for a shorter buffer).
void EncodeRomReadRequest(const RomReadRequest& request, BYTE (&out)[kRomReadRequestSize]);
bool DecodeRomReadRequest(const void* data, DWORD size, RomReadRequest& request);
void EncodeSlotQuery(const SlotQuery& query, BYTE (&out)[kSlotQuerySize]);
bool DecodeSlotQuery(const void* data, DWORD size, SlotQuery& query);

} // namespace platform::devices
