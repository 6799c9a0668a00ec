#pragma once
// EISA board identifiers: three letters (the manufacturer) and four hexadecimal digits (the
// product), "VLT2100", which EISA configuration data keeps compressed into four bytes: five bits
// a letter ('A' is 1) in the first two bytes, then the digits two to a byte. As a 32-bit number
// the four bytes are read little-endian.
#include "platform/win32/WinTypes.h"

#include <string_view>

namespace platform::devices {

constexpr bool IsEisaBoardId(std::string_view id) {
    if (id.size() != 7) {
        return false;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        if (id[i] < 'A' || id[i] > 'Z') {
            return false;
        }
    }
    for (std::size_t i = 3; i < 7; ++i) {
        char c = id[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

// The compressed identifier of a valid board identifier (0 for any other text).
constexpr DWORD CompressEisaId(std::string_view id) {
    if (!IsEisaBoardId(id)) {
        return 0;
    }
    auto letter = [&](std::size_t i) { return static_cast<DWORD>(id[i] - 'A' + 1); };
    auto digit = [&](std::size_t i) {
        char c = id[i];
        return static_cast<DWORD>(c <= '9' ? c - '0' : c - 'A' + 10);
    };
    DWORD byte0 = (letter(0) << 2) | (letter(1) >> 3);
    DWORD byte1 = ((letter(1) & 7) << 5) | letter(2);
    DWORD byte2 = (digit(3) << 4) | digit(4);
    DWORD byte3 = (digit(5) << 4) | digit(6);
    return byte0 | (byte1 << 8) | (byte2 << 16) | (byte3 << 24);
}

} // namespace platform::devices
