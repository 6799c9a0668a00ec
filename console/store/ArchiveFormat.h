#pragma once
// The escape values of the archive's string encoding, shared by its writer and its reader.
#include "platform/win32/WinTypes.h"

#include <cstdint>

namespace console::store {

inline constexpr BYTE kLengthEscape = 0xFF;             // the length does not fit in this byte
inline constexpr std::uint16_t kUnicodeMarker = 0xFFFE; // after an escape: UTF-16 text follows
inline constexpr std::uint16_t kLongLength = 0xFFFF;    // after an escape: a 32-bit length follows

} // namespace console::store
