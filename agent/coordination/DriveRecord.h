#pragma once
// The drive record the two agents exchange through the relay (tag 0x20000): one fixed drive of a
// node, 56 bytes, little-endian. A drive message holds up to 24 of them back to back.
//
//   0  2  drive letter (UTF-16)          24  8  partition starting offset
//   2  2  zero                           32  8  partition length
//   4  4  disk signature                 40  4  hidden sectors
//   8 16  file-system name, UTF-16,      44  4  partition number
//         NUL-terminated, at most 4      48  1  partition type    50 1 recognized partition
//         characters, else all zero      49  1  boot indicator    51 1 rewrite partition
//                                        52  4  zero
#include "platform/win32/WinTypes.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace agent::coordination {

inline constexpr std::size_t kDriveRecordSize = 56;
inline constexpr std::size_t kMaxDriveRecords = 24;
inline constexpr std::size_t kMaxFileSystemName = 4; // characters, without the NUL

struct DriveRecord {
    WCHAR driveLetter = 0;
    DWORD diskSignature = 0;
    std::u16string fileSystem; // "" when the system reports none that fits
    LONGLONG startingOffset = 0;
    LONGLONG partitionLength = 0;
    DWORD hiddenSectors = 0;
    DWORD partitionNumber = 0;
    BYTE partitionType = 0;
    BYTE bootIndicator = 0;
    BYTE recognizedPartition = 0;
    BYTE rewritePartition = 0;

    friend bool operator==(const DriveRecord&, const DriveRecord&) = default;
};

using DriveRecordBytes = std::array<BYTE, kDriveRecordSize>;

// A file-system name longer than kMaxFileSystemName (or holding a NUL) is written as all zero.
DriveRecordBytes EncodeDriveRecord(const DriveRecord& record);

// False unless `bytes` is exactly one record.
bool DecodeDriveRecord(std::span<const BYTE> bytes, DriveRecord& record);

// A drive message: false unless it is a whole number of records, at most kMaxDriveRecords.
bool DecodeDriveRecords(std::span<const BYTE> bytes, std::vector<DriveRecord>& records);

// Two records describe the same shared drive: same disk signature, partition start and length.
bool SameSharedDrive(const DriveRecord& left, const DriveRecord& right);

} // namespace agent::coordination
