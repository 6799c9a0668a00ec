#pragma once
// The control requests of a SCSI port ("\\.\scsi%d:", "\\.\FibreArray%d:0") and of a disk behind
// one ("\\.\%c:"): miniport requests, capabilities, the inquiry inventory and SCSI commands passed
// through. Records are little-endian with the system's layout; the static_asserts pin every
// offset a caller or a driver reads.
#include "platform/devices/IoControlCodes.h"
#include "platform/win32/WinTypes.h"

#include <bit>
#include <cstddef>

static_assert(std::endian::native == std::endian::little, "the storage records are little-endian");

constexpr DWORD IOCTL_SCSI_BASE = FILE_DEVICE_CONTROLLER;
constexpr DWORD IOCTL_SCSI_MINIPORT =
    CTL_CODE(IOCTL_SCSI_BASE, 0x0402, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);
constexpr DWORD IOCTL_SCSI_GET_INQUIRY_DATA =
    CTL_CODE(IOCTL_SCSI_BASE, 0x0403, METHOD_BUFFERED, FILE_ANY_ACCESS);
constexpr DWORD IOCTL_SCSI_GET_CAPABILITIES =
    CTL_CODE(IOCTL_SCSI_BASE, 0x0404, METHOD_BUFFERED, FILE_ANY_ACCESS);
constexpr DWORD IOCTL_SCSI_PASS_THROUGH_DIRECT =
    CTL_CODE(IOCTL_SCSI_BASE, 0x0405, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);
static_assert(IOCTL_SCSI_MINIPORT == 0x4D008 && IOCTL_SCSI_GET_INQUIRY_DATA == 0x4100C &&
              IOCTL_SCSI_GET_CAPABILITIES == 0x41010 && IOCTL_SCSI_PASS_THROUGH_DIRECT == 0x4D014);

// The header of a miniport request (IOCTL_SCSI_MINIPORT); its data follows it in the same
// buffer, which serves as input and output. The miniport driver recognises its requests by
// the signature and answers with ReturnCode and the data.
struct SRB_IO_CONTROL {
    ULONG HeaderLength; // sizeof(SRB_IO_CONTROL)
    UCHAR Signature[8]; // the driver's name, padded with zero bytes
    ULONG Timeout;      // seconds
    ULONG ControlCode;
    ULONG ReturnCode;
    ULONG Length; // bytes of data after the header
};
static_assert(sizeof(SRB_IO_CONTROL) == 28 && offsetof(SRB_IO_CONTROL, Timeout) == 12 &&
              offsetof(SRB_IO_CONTROL, Length) == 24);

// IOCTL_SCSI_GET_CAPABILITIES: what the port's adapter can do. A buffer handed to a SCSI
// command passed through directly must be aligned to AlignmentMask + 1 bytes.
struct IO_SCSI_CAPABILITIES {
    ULONG Length; // sizeof(IO_SCSI_CAPABILITIES)
    ULONG MaximumTransferLength;
    ULONG MaximumPhysicalPages;
    ULONG SupportedAsynchronousEvents;
    ULONG AlignmentMask;
    BOOLEAN TaggedQueuing;
    BOOLEAN AdapterScansDown;
    BOOLEAN AdapterUsesPio;
};
static_assert(sizeof(IO_SCSI_CAPABILITIES) == 24 && offsetof(IO_SCSI_CAPABILITIES, AlignmentMask) == 16);

// IOCTL_SCSI_GET_INQUIRY_DATA: the port's inventory. The buffer starts with
// SCSI_ADAPTER_BUS_INFO, one SCSI_BUS_DATA per bus; each bus's logical units are a chain of
// SCSI_INQUIRY_DATA records (offsets from the start of the buffer, 0 ends the chain). A buffer
// too small for the whole inventory gets ERROR_NOT_ENOUGH_MEMORY and nothing.
struct SCSI_BUS_DATA {
    UCHAR NumberOfLogicalUnits;
    UCHAR InitiatorBusId;
    ULONG InquiryDataOffset; // the bus's first SCSI_INQUIRY_DATA; 0 when it has none
};
static_assert(sizeof(SCSI_BUS_DATA) == 8 && offsetof(SCSI_BUS_DATA, InquiryDataOffset) == 4);

struct SCSI_ADAPTER_BUS_INFO {
    UCHAR NumberOfBuses;
    SCSI_BUS_DATA BusData[1]; // NumberOfBuses of them
};
static_assert(offsetof(SCSI_ADAPTER_BUS_INFO, BusData) == 4);

struct SCSI_INQUIRY_DATA {
    UCHAR PathId;
    UCHAR TargetId;
    UCHAR Lun;
    BOOLEAN DeviceClaimed;
    ULONG InquiryDataLength;
    ULONG NextInquiryDataOffset; // the bus's next record; 0 for the last
    UCHAR InquiryData[1];        // standard inquiry data, InquiryDataLength bytes
};
static_assert(offsetof(SCSI_INQUIRY_DATA, NextInquiryDataOffset) == 8 &&
              offsetof(SCSI_INQUIRY_DATA, InquiryData) == 12);

// Standard inquiry data (36 bytes), as offsets into InquiryData.
constexpr DWORD kInquiryDataLength = 36;
constexpr DWORD kInquiryVendorOffset = 8;    // 8 ANSI characters, padded with blanks
constexpr DWORD kInquiryProductOffset = 16;  // 16 characters
constexpr DWORD kInquiryRevisionOffset = 32; // 4 characters
constexpr DWORD kInquiryVendorLength = 8;
constexpr DWORD kInquiryProductLength = 16;
constexpr DWORD kInquiryRevisionLength = 4;

// Peripheral device types (byte 0 of the inquiry data).
constexpr UCHAR DIRECT_ACCESS_DEVICE = 0x00;
constexpr UCHAR PROCESSOR_DEVICE = 0x03;
constexpr UCHAR ARRAY_CONTROLLER_DEVICE = 0x0C;

// IOCTL_SCSI_PASS_THROUGH_DIRECT: one SCSI command to a logical unit of the port (or, sent to a
// disk, to the disk's own logical unit), the data moving directly into or out of the caller's
// buffer. DataBuffer is the 32-bit address of a GlobalAlloc block whose range is locked
// (VirtualLock, platform/memory), aligned to the port's AlignmentMask; the block of the request,
// input and output at once, is the record followed by room for the sense data at
// SenseInfoOffset. The call succeeds when the command reached the device; ScsiStatus tells how
// the device answered it.
struct SCSI_PASS_THROUGH_DIRECT {
    USHORT Length; // sizeof(SCSI_PASS_THROUGH_DIRECT)
    UCHAR ScsiStatus;
    UCHAR PathId;
    UCHAR TargetId;
    UCHAR Lun;
    UCHAR CdbLength;
    UCHAR SenseInfoLength;
    UCHAR DataIn; // SCSI_IOCTL_DATA_*
    ULONG DataTransferLength;
    ULONG TimeOutValue; // seconds
    ULONG DataBuffer;   // 32-bit address of the locked data block
    ULONG SenseInfoOffset;
    UCHAR Cdb[16];
};
static_assert(sizeof(SCSI_PASS_THROUGH_DIRECT) == 44 && offsetof(SCSI_PASS_THROUGH_DIRECT, ScsiStatus) == 2 &&
              offsetof(SCSI_PASS_THROUGH_DIRECT, DataTransferLength) == 12 &&
              offsetof(SCSI_PASS_THROUGH_DIRECT, DataBuffer) == 20 &&
              offsetof(SCSI_PASS_THROUGH_DIRECT, SenseInfoOffset) == 24 &&
              offsetof(SCSI_PASS_THROUGH_DIRECT, Cdb) == 28);

constexpr UCHAR SCSI_IOCTL_DATA_OUT = 0;
constexpr UCHAR SCSI_IOCTL_DATA_IN = 1;
constexpr UCHAR SCSI_IOCTL_DATA_UNSPECIFIED = 2;

// SCSI status bytes and the commands the devices of the lab know.
constexpr UCHAR SCSISTAT_GOOD = 0x00;
constexpr UCHAR SCSISTAT_CHECK_CONDITION = 0x02;
constexpr UCHAR SCSISTAT_RESERVATION_CONFLICT = 0x18;

constexpr UCHAR SCSIOP_TEST_UNIT_READY = 0x00;
constexpr UCHAR SCSIOP_REQUEST_SENSE = 0x03;
constexpr UCHAR SCSIOP_INQUIRY = 0x12;

// Fixed-format sense data: 18 bytes; sense key in the low nibble of byte 2.
constexpr DWORD kSenseDataLength = 18;
constexpr UCHAR SCSI_SENSE_NO_SENSE = 0x00;
constexpr UCHAR SCSI_SENSE_UNIT_ATTENTION = 0x06;
