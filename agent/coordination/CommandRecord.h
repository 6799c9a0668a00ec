#pragma once
// The record of the reserve/release channel: node 2 sends one as a command, node 1 sends it back
// with the step's status. 4112 bytes, little-endian:
//
//      0  4100  text: UTF-16, NUL-terminated (a device path "\\.\X:", or a drive letter)
//   4100     4  command code
//   4104     1  flag: the expected outcome (commands 4, 5) or the drive's result (command 12)
//   4105     3  padding, written as zero and not read
//   4108     4  status, set by node 1 in the reply: 0 when the step went as expected
#include "platform/win32/WinTypes.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>

namespace agent::coordination {

inline constexpr std::size_t kCommandRecordSize = 4112;
inline constexpr std::size_t kCommandTextUnits = 2050;                // 4100 bytes, the NUL included
inline constexpr std::size_t kMaxCommandText = kCommandTextUnits - 1; // characters before the NUL

// The commands node 1 serves.
enum ChannelCommand : DWORD {
    kOpenDevice = 0,
    kCloseDevice = 1,
    kResetBus = 2,
    kResetDevice = 3,
    kReserveDisk = 4,
    kReleaseDisk = 5,
    kReportDrive = 12,
};

struct CommandRecord {
    std::u16string text;
    DWORD command = 0;
    BYTE flag = 0;
    DWORD status = 0;

    friend bool operator==(const CommandRecord&, const CommandRecord&) = default;
};

using CommandRecordBytes = std::array<BYTE, kCommandRecordSize>;

// False when the text is longer than kMaxCommandText or holds a NUL: it would not arrive whole.
bool EncodeCommandRecord(const CommandRecord& record, CommandRecordBytes& bytes);

// ERROR_INVALID_DATA unless `bytes` is exactly one record whose text ends with a NUL inside its
// field.
DWORD DecodeCommandRecord(std::span<const BYTE> bytes, CommandRecord& record);

} // namespace agent::coordination
