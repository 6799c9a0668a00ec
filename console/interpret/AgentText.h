#pragma once
// An agent's text answer: the characters of an out buffer before its first NUL, never past its
// capacity (a buffer the agent filled to the brim has no terminator of its own).
#include "platform/win32/WinTypes.h"

#include <algorithm>
#include <array>
#include <string>

namespace console::interpret {

template <std::size_t Capacity> std::u16string AgentText(const std::array<WCHAR, Capacity>& buffer) {
    return std::u16string(buffer.begin(), std::find(buffer.begin(), buffer.end(), u'\0'));
}

} // namespace console::interpret
