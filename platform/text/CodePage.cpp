/*
 * Converts Windows-1252 bytes to UTF-16 one for one, so each byte yields exactly one character.
 * The code page, flags and arguments are checked first, then the invalid-byte scan runs if it is
 * asked for, then the count is returned or the characters are written. Every return sets the last
 * error, ERROR_SUCCESS included.
 */
#include "platform/text/CodePage.h"

#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"

#include <cstring>

namespace {

constexpr UINT kWindows1252 = 1252;

// 0x80 to 0x9F of Windows-1252; the five bytes it leaves undefined map to the C1 control of the
// same value, as the system's conversion does.
constexpr WCHAR kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool IsUndefined(unsigned char byte) {
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

WCHAR ToWide(unsigned char byte) {
    // Bytes outside 0x80 to 0x9F keep their value as the code point; bytes inside that range go
    // through the table.
    return byte >= 0x80 && byte <= 0x9F ? kHighControls[byte - 0x80] : static_cast<WCHAR>(byte);
}

int Fail(DWORD status) {
    SetLastError(status);
    return 0;
}

} // namespace

int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar) {
    // CP_ACP is taken as 1252; CP_OEMCP and every other code page fail.
    if (CodePage != CP_ACP && CodePage != kWindows1252) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    // MB_PRECOMPOSED is accepted but changes nothing, since no byte decomposes.
    if ((dwFlags & ~(MB_PRECOMPOSED | MB_ERR_INVALID_CHARS)) != 0) {
        return Fail(ERROR_INVALID_FLAGS);
    }
    if (lpMultiByteStr == nullptr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (lpWideCharStr == nullptr && cchWideChar != 0)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    // With -1 the NUL is converted too, so "ab" gives 3 characters, the last one 0. An explicit
    // length converts exactly that many bytes, embedded NULs included.
    std::size_t length =
        cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<std::size_t>(cbMultiByte);
    const auto* bytes = reinterpret_cast<const unsigned char*>(lpMultiByteStr);
    // The scan runs before counting, so a counting call fails on an undefined byte as well.
    if ((dwFlags & MB_ERR_INVALID_CHARS) != 0) {
        for (std::size_t i = 0; i < length; ++i) {
            if (IsUndefined(bytes[i])) {
                return Fail(ERROR_NO_UNICODE_TRANSLATION);
            }
        }
    }
    if (cchWideChar == 0) {
        SetLastError(ERROR_SUCCESS);
        return static_cast<int>(length);
    }
    // Nothing is written unless every character fits.
    if (length > static_cast<std::size_t>(cchWideChar)) {
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    for (std::size_t i = 0; i < length; ++i) {
        lpWideCharStr[i] = ToWide(bytes[i]);
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<int>(length);
}
