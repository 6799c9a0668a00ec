#pragma once
// Registry value bytes as NT stores them: UTF-16LE text with a closing NUL (REG_SZ), strings each
// closed by a NUL and the list by one more (REG_MULTI_SZ), a little-endian 32-bit number
// (REG_DWORD).
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

std::vector<std::uint8_t> StringData(std::u16string_view text);
std::vector<std::uint8_t> MultiStringData(const std::vector<std::u16string>& strings);
std::vector<std::uint8_t> DwordData(DWORD number);

// The strings of REG_MULTI_SZ bytes up to the empty one that closes the list (an odd trailing
// byte and a missing final NUL are tolerated).
std::vector<std::u16string> MultiStrings(std::span<const std::uint8_t> data);

} // namespace platform
