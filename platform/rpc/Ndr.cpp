/*
 * Encodes and decodes NDR stub data: NdrWriter appends 4-aligned 32-bit values, pointer referents,
 * strings and counted arrays to a byte buffer, and NdrReader reads the same fields back in the
 * same order, since nothing in the stream names them. NdrWideChars reads the wide characters the
 * reader hands out straight from the body bytes. Each reader method returns RPC_X_BAD_STUB_DATA
 * when a read runs short or a count, offset or terminator fails its check. Finish is called after
 * the last field to reject unread data.
 */
#include "platform/rpc/Ndr.h"

#include "platform/win32/WinError.h"

#include <bit>
#include <cstring>

namespace rpc {

WCHAR NdrWideChars::operator[](std::size_t index) const {
    // Low byte first: bytes 0x41 0x00 give 0x0041. The index is not checked, so it must be below
    // size().
    return static_cast<WCHAR>(m_bytes[index * 2] | m_bytes[index * 2 + 1] << 8);
}

void NdrWideChars::CopyTo(WCHAR* out) const {
    // On a little-endian host the body bytes already have WCHAR layout, so one memcpy copies them.
    // The empty check keeps a possibly null data pointer away from memcpy.
    if constexpr (std::endian::native == std::endian::little) {
        if (!m_bytes.empty()) {
            std::memcpy(out, m_bytes.data(), m_bytes.size());
        }
    } else {
        for (std::size_t i = 0; i < size(); ++i) {
            out[i] = (*this)[i];
        }
    }
}

bool NdrWideChars::ContainsNul() const {
    for (std::size_t i = 0; i < size(); ++i) {
        // A view from ReadString includes its terminating NUL, so for such a view this returns
        // true.
        if ((*this)[i] == 0) {
            return true;
        }
    }
    return false;
}

void NdrWriter::WriteLong(std::uint32_t value) {
    m_out.PadTo(4);
    m_out.U32(value);
}

void NdrWriter::WriteReferent(bool present) {
    if (!present) {
        WriteLong(std::uint32_t{0});
        return;
    }
    // Referents count up per writer: 0x00020000, 0x00020004, and so on. One writer should
    // therefore cover exactly one body.
    WriteLong(m_nextReferent);
    m_nextReferent += 4;
}

void NdrWriter::AppendChars(std::span<const WCHAR> chars) {
    if constexpr (std::endian::native == std::endian::little) {
        if (!chars.empty()) {
            m_out.Append(ByteView(reinterpret_cast<const std::uint8_t*>(chars.data()), chars.size_bytes()));
        }
    } else {
        for (WCHAR c : chars) {
            m_out.U16(c);
        }
    }
}

void NdrWriter::WriteString(std::u16string_view text) {
    // The count includes the NUL. "ab" is written as 3, 0, 3, then 'a', 'b', 0, which is 6
    // character bytes.
    auto count = static_cast<std::uint32_t>(text.size() + 1);
    WriteLong(count);
    WriteLong(std::uint32_t{0});
    WriteLong(count);
    AppendChars(text);
    // The terminator is written separately because a u16string_view need not end in NUL.
    m_out.U16(0);
}

void NdrWriter::WriteArray(std::span<const WCHAR> chars) {
    WriteLong(static_cast<std::uint32_t>(chars.size()));
    AppendChars(chars);
}

void NdrWriter::WriteArray(std::span<const BYTE> bytes) {
    WriteLong(static_cast<std::uint32_t>(bytes.size()));
    m_out.Append(bytes);
}

RPC_STATUS NdrReader::ReadLong(std::uint32_t& value) {
    m_in.AlignTo(4);
    value = m_in.U32();
    // A read past the end of the body shows up as !Ok() and is reported as bad stub data.
    return m_in.Ok() ? RPC_S_OK : RPC_X_BAD_STUB_DATA;
}

RPC_STATUS NdrReader::ReadLong(LONG& value) {
    std::uint32_t raw = 0;
    RPC_STATUS status = ReadLong(raw);
    value = static_cast<LONG>(raw);
    return status;
}

RPC_STATUS NdrReader::ReadReferent(bool& present) {
    std::uint32_t referent = 0;
    RPC_STATUS status = ReadLong(referent);
    // Only zero versus non-zero matters; the referent's value is discarded.
    present = referent != 0;
    return status;
}

RPC_STATUS NdrReader::ReadCount(std::size_t elementSize, std::uint32_t& count) {
    if (RPC_STATUS status = ReadLong(count); status != RPC_S_OK) {
        return status;
    }
    // Dividing avoids overflowing count * elementSize. With 10 bytes left and 2-byte elements, 5
    // is accepted and 6 is rejected.
    if (count > kNdrMaxElementCount || count > m_in.Remaining() / elementSize) {
        return RPC_X_BAD_STUB_DATA;
    }
    return RPC_S_OK;
}

RPC_STATUS NdrReader::ReadString(NdrWideChars& text) {
    std::uint32_t maximum = 0;
    std::uint32_t offset = 0;
    std::uint32_t actual = 0;
    if (RPC_STATUS status = ReadLong(maximum); status != RPC_S_OK) {
        return status;
    }
    if (RPC_STATUS status = ReadLong(offset); status != RPC_S_OK) {
        return status;
    }
    if (RPC_STATUS status = ReadCount(sizeof(WCHAR), actual); status != RPC_S_OK) {
        return status;
    }
    // ReadCount has already bounded actual by the remaining bytes. These checks add that offset is
    // 0, that there is room for the NUL (actual >= 1), and that actual <= maximum.
    if (maximum > kNdrMaxElementCount || offset != 0 || actual == 0 || actual > maximum) {
        return RPC_X_BAD_STUB_DATA;
    }
    NdrWideChars chars(m_in.Take(actual * sizeof(WCHAR)));
    // Safe to index because actual >= 1. The out-parameter is assigned only after every check
    // passes, so on failure it keeps its old value.
    if (chars[actual - 1] != 0) {
        return RPC_X_BAD_STUB_DATA;
    }
    text = chars;
    return RPC_S_OK;
}

RPC_STATUS NdrReader::ReadArray(NdrWideChars& chars) {
    std::uint32_t count = 0;
    if (RPC_STATUS status = ReadCount(sizeof(WCHAR), count); status != RPC_S_OK) {
        return status;
    }
    // A view into the body rather than a copy; the caller's input must outlive it.
    chars = NdrWideChars(m_in.Take(count * sizeof(WCHAR)));
    return RPC_S_OK;
}

RPC_STATUS NdrReader::ReadArray(ByteView& bytes) {
    std::uint32_t count = 0;
    if (RPC_STATUS status = ReadCount(1, count); status != RPC_S_OK) {
        return status;
    }
    bytes = m_in.Take(count);
    return RPC_S_OK;
}

RPC_STATUS NdrReader::Finish() const {
    // Fewer than 8 leftover bytes count as padding. For example, 4 bytes left succeeds, while 8 or
    // more means unread fields.
    return m_in.Remaining() < 8 ? RPC_S_OK : RPC_X_BAD_STUB_DATA;
}

} // namespace rpc
