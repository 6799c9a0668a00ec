#pragma once
// The PCI detection driver "\\.\NetDTect": it reads a PCI function's configuration space. It is
// a kernel driver of the service "NetDetect" and exists only while that service runs (on a
// computer whose profile installs it on demand). Its one request, little-endian:
//
//   Configuration read (IOCTL_NETDTECT_READ_CONFIG; the 16-byte request is the input, the
//   configuration bytes the output):
//     0  u32  bus number
//     4  u32  slot word: device in bits 0 to 4, function in bits 5 to 7
//     8  u32  offset into the configuration space
//    12  u32  number of bytes
//   An absent function reads as all 0xFF bytes (vendor identifier 0xFFFF).
#include "platform/win32/WinTypes.h"

inline constexpr const WCHAR* kDetectionDevicePath = u"\\\\.\\NetDTect";
inline constexpr const WCHAR* kDetectionServiceName = u"NetDetect";

constexpr DWORD IOCTL_NETDTECT_READ_CONFIG = 0x220041;

namespace platform::devices {

struct PciConfigRead {
    DWORD bus = 0;
    DWORD slotWord = 0;
    DWORD offset = 0;
    DWORD length = 0;
};
inline constexpr DWORD kPciConfigReadSize = 16;

constexpr DWORD PciSlotWord(DWORD device, DWORD function) {
    return (device & 0x1F) | ((function & 7) << 5);
}

void EncodePciConfigRead(const PciConfigRead& request, BYTE (&out)[kPciConfigReadSize]);
bool DecodePciConfigRead(const void* data, DWORD size, PciConfigRead& request);

} // namespace platform::devices
