#pragma once
// The vendor-specific identify command of the lab's array controllers (inquiry vendor
// "VELTRA", product "ARRAY CONTROLLER", revision = firmware), sent with
// IOCTL_SCSI_PASS_THROUGH_DIRECT (ScsiIoctl.h) to the controller's path, target and logical unit.
//
//   CDB (16 bytes): 0xCB, 0x26 (read), 0, 0, 0, 0, bus index, 0x65 (identify), transfer length
//   high byte first (0x04, 0x00), 0, 0, 0, 0x0A, 0, 0.
//
// The controller answers with 1024 data bytes and SCSI status GOOD; of them, bytes 16 to 30 hold
// the product identification of the storage box behind it (15 ANSI characters, blank-padded)
// and byte 36 is non-zero when a storage box answers behind it. Any other command to the
// controller ends with CHECK CONDITION, except REQUEST SENSE.
#include "platform/win32/WinTypes.h"

inline constexpr char kArrayControllerVendor[] = "VELTRA";
inline constexpr char kArrayControllerProduct[] = "ARRAY CONTROLLER";

constexpr UCHAR kArrayCommandOperation = 0xCB; // CDB byte 0
constexpr UCHAR kArrayCommandRead = 0x26;      // CDB byte 1
constexpr UCHAR kArrayCommandIdentify = 0x65;  // CDB byte 7
constexpr DWORD kArrayCommandBusIndex = 6;     // CDB byte 6: the bus the controller answered on
constexpr DWORD kArrayIdentifyLength = 1024;
constexpr DWORD kArrayBoxProductOffset = 16;
constexpr DWORD kArrayBoxProductLength = 15;
constexpr DWORD kArrayBoxPresentOffset = 36;
