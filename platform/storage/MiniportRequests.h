#pragma once
// The requests the storage miniport drivers of the lab answer through IOCTL_SCSI_MINIPORT
// (ScsiIoctl.h): an SRB_IO_CONTROL header whose signature names the driver, followed by the
// request's data, one buffer in and out. Sent to a port, the port's driver answers; sent to a
// drive, the driver of the port the drive's disk is behind. A buffer shorter than the header
// plus its Length gets ERROR_INSUFFICIENT_BUFFER; a signature or control code the driver does
// not know, ERROR_INVALID_FUNCTION.
#include "platform/win32/WinTypes.h"

// The fibre channel host controller driver "FCM&P".
inline constexpr char kFcmpSignature[8] = {'F', 'C', 'M', '&', 'P', 0, 0, 0};
constexpr ULONG FCMP_CONTROL_DRIVER_VERSION = 1; // data: 100 bytes
constexpr ULONG FCMP_CONTROL_PROBE = 2;          // data: 32 bytes; success alone is the answer
constexpr DWORD kFcmpProbeDataLength = 32;
constexpr DWORD kFcmpVersionDataLength = 100;
// The driver version's reply, as offsets into the whole buffer (header included): major and
// minor version, signed 16-bit each.
constexpr DWORD kFcmpMajorVersionOffset = 122;
constexpr DWORD kFcmpMinorVersionOffset = 124;

// The Emulex LightPulse driver "LP6000".
inline constexpr char kLp6000Signature[8] = {'L', 'P', '6', '0', '0', '0', 0, 0};
constexpr ULONG LP6000_CONTROL_DRIVER_REVISION = 0x80000003; // data: 65872 bytes
constexpr DWORD kLp6000RevisionDataLength = 65872;
// The revision's reply: a NUL-terminated ANSI text from this buffer offset (header included).
constexpr DWORD kLp6000RevisionOffset = 28;
