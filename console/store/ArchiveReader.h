#pragma once
// Reads the document file's values from bytes held in memory. Nothing it is told is trusted: a
// length is checked against the bytes that are left before anything is allocated or read, and
// the first failure stops the reader with a message saying what was wrong and where.
//
// Strings: the marked form (FF FE FF, then a length in UTF-16 code units) and the unmarked form
// (a length in 8-bit characters of the Windows Latin-1 code page, 1252, widened on reading).
#include "platform/win32/WinTypes.h"

#include <cstddef>
#include <span>
#include <string>

namespace console::store {

class ArchiveReader {
public:
    explicit ArchiveReader(std::span<const BYTE> bytes) : m_bytes(bytes) {}

    bool ReadInt32(LONG& value);
    bool ReadString(std::u16string& text);

    std::size_t Remaining() const { return m_bytes.size() - m_offset; }
    std::size_t Offset() const { return m_offset; }
    // Records a failure found by the caller; the reader reads nothing afterwards.
    bool Fail(std::string message);
    // Empty while nothing failed.
    const std::string& Failure() const { return m_failure; }

private:
    bool ReadByte(BYTE& value);
    bool ReadUInt16(std::uint16_t& value);
    bool ReadUInt32(std::uint32_t& value);
    bool ReadLength(std::uint32_t& length, bool& marked);

    std::span<const BYTE> m_bytes;
    std::size_t m_offset = 0;
    std::string m_failure;
};

} // namespace console::store
