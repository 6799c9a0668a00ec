#pragma once
// The system board's identification text: from the EISA configuration data when the system
// keeps it, else built from the ROM's machine name. "Unsupport machine type." when neither
// gives one.
#include "platform/win32/WinTypes.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace agent::probes {

inline constexpr std::u16string_view kUnsupportedMachine = u"Unsupport machine type.";
inline constexpr std::size_t kMaxBoardText = 255;

// The text of EISA configuration data: after the resource header, the first "SYSTEM" (exact
// case) marks the system board's function; its text starts 8 bytes after it and ends before
// the first NUL (or the end of the data), each byte one character, at most 255. Nullopt when
// there is no "SYSTEM".
std::optional<std::u16string> BoardTextOfEisaData(std::span<const BYTE> data);

// The board text of this computer (at most 255 characters), in the letter case in which it was
// read.
std::u16string ReadBoardText();

} // namespace agent::probes
