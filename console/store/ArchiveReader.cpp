/*
 * Decodes little-endian integers and length-prefixed strings from a byte span the reader holds,
 * advancing one offset. Every wider read is built from ReadByte, the only method that touches the
 * bytes, so the end-of-data check and the stop after a first failure apply to all reads. Fail
 * keeps the first message, and Failure shows it to the caller.
 */
#include "console/store/ArchiveReader.h"

#include "console/store/ArchiveFormat.h"

#include <array>

namespace console::store {
namespace {

// Code page 1252 at 0x80 to 0x9F; every other byte is the character of the same number. The
// five bytes the code page leaves undefined keep their own number, as Windows converts them.
constexpr std::array<char16_t, 32> kCodePage1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Only bytes 0x80 to 0x9F go through the table, indexed from 0x80, so 0x80 yields its first entry;
// bytes such as 0x41 or 0xE9 come back as the same number.
char16_t WidenCodePage1252(BYTE value) {
    if (value >= 0x80 && value < 0xA0) {
        return kCodePage1252High[value - 0x80];
    }
    return static_cast<char16_t>(value);
}

} // namespace

// Keeps only the first message, so later failures caused by the first cannot hide it; it returns
// false so callers can write return Fail(...).
bool ArchiveReader::Fail(std::string message) {
    if (m_failure.empty()) {
        m_failure = std::move(message);
    }
    return false;
}

bool ArchiveReader::ReadByte(BYTE& value) {
    // After any failure every read returns false without moving the offset.
    if (!m_failure.empty()) {
        return false;
    }
    if (Remaining() < 1) {
        return Fail("the file ends early, at byte " + std::to_string(m_offset));
    }
    value = m_bytes[m_offset++];
    return true;
}

bool ArchiveReader::ReadUInt16(std::uint16_t& value) {
    BYTE low = 0;
    BYTE high = 0;
    if (!ReadByte(low) || !ReadByte(high)) {
        return false;
    }
    // Low byte first: bytes 0x34 then 0x12 give 0x1234.
    value = static_cast<std::uint16_t>(low | (high << 8));
    return true;
}

bool ArchiveReader::ReadUInt32(std::uint32_t& value) {
    std::uint16_t low = 0;
    std::uint16_t high = 0;
    if (!ReadUInt16(low) || !ReadUInt16(high)) {
        return false;
    }
    value = static_cast<std::uint32_t>(low) | (static_cast<std::uint32_t>(high) << 16);
    return true;
}

bool ArchiveReader::ReadInt32(LONG& value) {
    std::uint32_t bits = 0;
    if (!ReadUInt32(bits)) {
        return false;
    }
    // The same bits read as signed: 0xFFFFFFFF becomes -1 where LONG is 32 bits.
    value = static_cast<LONG>(bits);
    return true;
}

// One byte below kLengthEscape is the whole length; otherwise a 16-bit word follows, which is the
// UTF-16 marker (then the length starts over), a length below kLongLength, or kLongLength
// announcing a 32-bit length.
bool ArchiveReader::ReadLength(std::uint32_t& length, bool& marked) {
    marked = false;
    for (;;) {
        BYTE shortLength = 0;
        if (!ReadByte(shortLength)) {
            return false;
        }
        if (shortLength < kLengthEscape) {
            length = shortLength;
            return true;
        }
        std::uint16_t middleLength = 0;
        if (!ReadUInt16(middleLength)) {
            return false;
        }
        if (middleLength == kUnicodeMarker) {
            if (marked) {
                return Fail("a string carries its text marker twice, at byte " + std::to_string(m_offset));
            }
            marked = true; // the length follows the marker
            continue;
        }
        if (middleLength < kLongLength) {
            length = middleLength;
            return true;
        }
        return ReadUInt32(length);
    }
}

bool ArchiveReader::ReadString(std::u16string& text) {
    const std::size_t start = m_offset;
    std::uint32_t length = 0;
    bool marked = false;
    if (!ReadLength(length, marked)) {
        return false;
    }
    const std::size_t unitSize = marked ? 2 : 1;
    // Divides rather than multiplies, so a huge length cannot overflow: a marked length of 10 with
    // 15 bytes left fails, since 15 / 2 is 7.
    if (length > Remaining() / unitSize) {
        return Fail("the string at byte " + std::to_string(start) + " claims " + std::to_string(length) +
                    " characters, more than the file holds");
    }
    std::u16string result;
    result.reserve(length);
    for (std::uint32_t i = 0; i < length; ++i) {
        if (marked) {
            std::uint16_t unit = 0;
            // The result can be ignored here because the check above guarantees that all `length`
            // units remain.
            ReadUInt16(unit);
            result.push_back(static_cast<char16_t>(unit));
        } else {
            BYTE value = 0;
            ReadByte(value);
            result.push_back(WidenCodePage1252(value));
        }
    }
    // `text` is replaced only after the whole string was read.
    text = std::move(result);
    return true;
}

} // namespace console::store
