#pragma once
// Writes the document file's values: 4-byte little-endian integers and text strings in the
// archive encoding (the UTF-16 marker FF FE FF, the length in code units in its shortest form
// of one, three or seven bytes, then the code units, little-endian, no terminator).
#include "platform/win32/WinTypes.h"

#include <string_view>
#include <vector>

namespace console::store {

class ArchiveWriter {
public:
    void WriteInt32(LONG value);
    void WriteString(std::u16string_view text);

    const std::vector<BYTE>& Bytes() const { return m_bytes; }

private:
    void WriteUInt16(std::uint16_t value);
    void WriteUInt32(std::uint32_t value);

    std::vector<BYTE> m_bytes;
};

} // namespace console::store
