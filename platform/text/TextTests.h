#pragma once
// Whether a buffer of bytes is probably UTF-16 text.
#include "platform/win32/WinTypes.h"

constexpr INT IS_TEXT_UNICODE_ASCII16 = 0x0001;
constexpr INT IS_TEXT_UNICODE_STATISTICS = 0x0002;
constexpr INT IS_TEXT_UNICODE_SIGNATURE = 0x0008;
constexpr INT IS_TEXT_UNICODE_REVERSE_SIGNATURE = 0x0080;
constexpr INT IS_TEXT_UNICODE_ODD_LENGTH = 0x0200;
constexpr INT IS_TEXT_UNICODE_NULL_BYTES = 0x1000;

// With lpiResult null, all of the tests below; otherwise the tests *lpiResult names, and
// *lpiResult receives those that held. The buffer passes as UTF-16 when it starts with the byte
// order mark FF FE (SIGNATURE), or when it has an even length, does not start with FE FF
// (REVERSE_SIGNATURE), and at least half of its 16-bit units are characters below 0x100 whose
// high byte is zero (ASCII16 when all of them are, STATISTICS when most are). Text in a
// single-byte character set has no zero bytes (NULL_BYTES is the mark of UTF-16) and fails.
BOOL IsTextUnicode(const VOID* lpv, INT iSize, INT* lpiResult);
