/*
 * Appends little-endian integers and marked UTF-16 strings to a growing byte vector that Bytes
 * returns. WriteString always writes the marked form, so the reader takes its UTF-16 path for
 * every string written here.
 */
#include "console/store/ArchiveWriter.h"

#include "console/store/ArchiveFormat.h"

namespace console::store {

void ArchiveWriter::WriteUInt16(std::uint16_t value) {
    m_bytes.push_back(static_cast<BYTE>(value & 0xFF));
    m_bytes.push_back(static_cast<BYTE>(value >> 8));
}

void ArchiveWriter::WriteUInt32(std::uint32_t value) {
    WriteUInt16(static_cast<std::uint16_t>(value & 0xFFFF));
    WriteUInt16(static_cast<std::uint16_t>(value >> 16));
}

void ArchiveWriter::WriteInt32(LONG value) {
    WriteUInt32(static_cast<std::uint32_t>(value));
}

void ArchiveWriter::WriteString(std::u16string_view text) {
    m_bytes.push_back(kLengthEscape);
    WriteUInt16(kUnicodeMarker);
    const std::size_t length = text.size();
    // Below kLengthEscape the length fits one byte; below kUnicodeMarker it takes the escape and a
    // 16-bit word, which then can never be read as the marker; otherwise kLongLength and 32 bits
    // follow.
    if (length < kLengthEscape) {
        m_bytes.push_back(static_cast<BYTE>(length));
    } else if (length < kUnicodeMarker) {
        m_bytes.push_back(kLengthEscape);
        WriteUInt16(static_cast<std::uint16_t>(length));
    } else {
        m_bytes.push_back(kLengthEscape);
        WriteUInt16(kLongLength);
        WriteUInt32(static_cast<std::uint32_t>(length));
    }
    for (const char16_t unit : text) {
        WriteUInt16(static_cast<std::uint16_t>(unit));
    }
}

} // namespace console::store
