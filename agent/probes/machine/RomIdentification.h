#pragma once
// The machine name in the system ROM's identification table, read through the system health
// driver: the 65535 bytes from 0xF0000 are searched for "!SIT" (any letter case); the table
// after it is a run of entries (type byte, length byte n, n data bytes) ended by type 0, and the
// entry of type 0x10 holds the machine name, an ANSI text ended by a NUL.
#include "platform/win32/WinTypes.h"

#include <optional>
#include <span>
#include <string>

namespace agent::probes {

inline constexpr DWORD kRomReadLength = 0xFFFF;
// The longest machine name: an entry with more data counts as no name at all.
inline constexpr std::size_t kMaxRomMachineName = 253;

// The name (the bytes up to its NUL, or the entry's whole data) of the first machine-name entry
// of the first table in `rom`; nullopt without a table, without the entry, with an oversized
// entry, or with an entry that runs past the end of `rom`.
std::optional<std::string> FindRomMachineName(std::span<const BYTE> rom);

// The machine name of this computer's ROM in UTF-16; nullopt when the health driver is not there
// or refuses the read, or the ROM has no name.
std::optional<std::u16string> ReadRomMachineName();

} // namespace agent::probes
