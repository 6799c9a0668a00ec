/*
 * Guesses whether a buffer holds UTF-16LE text, running the tests chosen in *lpiResult (all of
 * them when it is null) and reporting back only those. For example, the four bytes 'A' 0 'B' 0
 * give two narrow units out of two, so NULL_BYTES, ASCII16 and STATISTICS are set and the result
 * is TRUE.
 */
#include "platform/text/TextTests.h"

#include <cstring>

BOOL IsTextUnicode(const VOID* lpv, INT iSize, INT* lpiResult) {
    const INT asked = lpiResult != nullptr ? *lpiResult : ~0;
    INT held = 0;
    const BYTE* bytes = static_cast<const BYTE*>(lpv);
    if (bytes == nullptr || iSize < 2) {
        if (lpiResult != nullptr) {
            *lpiResult = 0;
        }
        return FALSE;
    }
    // With an odd size the last byte belongs to no unit and is seen only by the NUL-byte test.
    const std::size_t units = static_cast<std::size_t>(iSize) / 2;
    if (iSize % 2 != 0) {
        held |= IS_TEXT_UNICODE_ODD_LENGTH;
    }
    if (bytes[0] == 0xFF && bytes[1] == 0xFE) {
        held |= IS_TEXT_UNICODE_SIGNATURE;
    }
    if (bytes[0] == 0xFE && bytes[1] == 0xFF) {
        held |= IS_TEXT_UNICODE_REVERSE_SIGNATURE;
    }
    std::size_t narrow = 0; // units with a zero high byte and a non-zero low byte
    for (std::size_t i = 0; i < units; ++i) {
        if (bytes[2 * i + 1] == 0 && bytes[2 * i] != 0) {
            ++narrow;
        }
    }
    if (std::memchr(bytes, 0, static_cast<std::size_t>(iSize)) != nullptr) {
        held |= IS_TEXT_UNICODE_NULL_BYTES;
    }
    if (narrow == units) {
        held |= IS_TEXT_UNICODE_ASCII16;
    }
    // This holds when at least half of the units look like narrow characters.
    if (2 * narrow >= units) {
        held |= IS_TEXT_UNICODE_STATISTICS;
    }
    // Unasked tests neither show in the result nor sway the verdict.
    held &= asked;
    if (lpiResult != nullptr) {
        *lpiResult = held;
    }
    // The signature wins even when the length is odd.
    if ((held & IS_TEXT_UNICODE_SIGNATURE) != 0) {
        return TRUE;
    }
    const INT refusing = IS_TEXT_UNICODE_ODD_LENGTH | IS_TEXT_UNICODE_REVERSE_SIGNATURE;
    return (held & refusing) == 0 && (held & (IS_TEXT_UNICODE_ASCII16 | IS_TEXT_UNICODE_STATISTICS)) != 0
               ? TRUE
               : FALSE;
}
