#pragma once
// The control requests of a disk ("\\.\%c:", the drive's disk): its partition table, the
// partition of the drive, and SCSI-2 reservations of the disk on the shared storage.
#include "platform/devices/IoControlCodes.h"
#include "platform/win32/WinTypes.h"

#include <bit>
#include <cstddef>

static_assert(std::endian::native == std::endian::little, "the disk records are little-endian");

constexpr DWORD IOCTL_DISK_BASE = FILE_DEVICE_DISK;
constexpr DWORD IOCTL_DISK_GET_PARTITION_INFO =
    CTL_CODE(IOCTL_DISK_BASE, 0x0001, METHOD_BUFFERED, FILE_READ_ACCESS);
constexpr DWORD IOCTL_DISK_GET_DRIVE_LAYOUT =
    CTL_CODE(IOCTL_DISK_BASE, 0x0003, METHOD_BUFFERED, FILE_READ_ACCESS);
// No buffers. A reserve refused because another initiator holds the disk fails with
// ERROR_BUSY (the device answered RESERVATION CONFLICT); a release by an initiator that does not
// hold the reservation succeeds and changes nothing.
constexpr DWORD IOCTL_DISK_RESERVE = CTL_CODE(IOCTL_DISK_BASE, 0x0204, METHOD_BUFFERED, FILE_READ_ACCESS);
constexpr DWORD IOCTL_DISK_RELEASE = CTL_CODE(IOCTL_DISK_BASE, 0x0205, METHOD_BUFFERED, FILE_READ_ACCESS);
static_assert(IOCTL_DISK_GET_PARTITION_INFO == 0x74004 && IOCTL_DISK_GET_DRIVE_LAYOUT == 0x7400C &&
              IOCTL_DISK_RESERVE == 0x74810 && IOCTL_DISK_RELEASE == 0x74814);

// IOCTL_DISK_GET_PARTITION_INFO answers one PARTITION_INFORMATION for the drive's partition.
struct PARTITION_INFORMATION {
    LARGE_INTEGER StartingOffset; // bytes from the start of the disk
    LARGE_INTEGER PartitionLength;
    DWORD HiddenSectors;
    DWORD PartitionNumber; // from 1; 0 for the whole disk
    BYTE PartitionType;    // PARTITION_*
    BOOLEAN BootIndicator;
    BOOLEAN RecognizedPartition;
    BOOLEAN RewritePartition;
};
static_assert(sizeof(PARTITION_INFORMATION) == 32 && offsetof(PARTITION_INFORMATION, PartitionLength) == 8 &&
              offsetof(PARTITION_INFORMATION, HiddenSectors) == 16 &&
              offsetof(PARTITION_INFORMATION, PartitionNumber) == 20 &&
              offsetof(PARTITION_INFORMATION, PartitionType) == 24);

// IOCTL_DISK_GET_DRIVE_LAYOUT answers the disk's signature and its partition table: a
// DRIVE_LAYOUT_INFORMATION with PartitionCount entries (a multiple of 4, one per slot of the
// partition tables; unused slots are zero). A buffer too small for every entry gets
// ERROR_INSUFFICIENT_BUFFER and nothing.
struct DRIVE_LAYOUT_INFORMATION {
    DWORD PartitionCount;
    DWORD Signature;
    PARTITION_INFORMATION PartitionEntry[1];
};
static_assert(offsetof(DRIVE_LAYOUT_INFORMATION, Signature) == 4 &&
              offsetof(DRIVE_LAYOUT_INFORMATION, PartitionEntry) == 8);

// Partition types.
constexpr BYTE PARTITION_ENTRY_UNUSED = 0x00;
constexpr BYTE PARTITION_FAT_12 = 0x01;
constexpr BYTE PARTITION_FAT_16 = 0x04;
constexpr BYTE PARTITION_EXTENDED = 0x05;
constexpr BYTE PARTITION_HUGE = 0x06;
constexpr BYTE PARTITION_IFS = 0x07; // NTFS
