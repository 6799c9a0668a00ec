/*
 * Encodes and decodes the endpoint map's wire bodies (texts, logon proofs and map entries) with
 * NDR. Each Read function takes fields in the same order as its Write counterpart. It stops at the
 * first failing read and returns that status. It turns lengths or values that cannot fit the
 * in-memory form into RPC_X_BAD_STUB_DATA rather than truncating them.
 */
#include "platform/rpc/EndpointMap.h"

#include "platform/rpc/Uuid.h"
#include "platform/win32/WinError.h"

#include <algorithm>

namespace rpc::epmap {

void WriteText(NdrWriter& writer, std::u16string_view text) {
    writer.WriteString(text);
}

RPC_STATUS ReadText(NdrReader& reader, std::u16string& text) {
    NdrWideChars chars;
    RPC_STATUS status = reader.ReadString(chars);
    if (status != RPC_S_OK) {
        return status;
    }
    // The characters include the terminating NUL.
    if (chars.size() - 1 > kMaxTextLength) {
        return RPC_X_BAD_STUB_DATA;
    }
    // The buffer is copied whole, NUL included, and the NUL is then popped. A NUL inside the text,
    // such as "a\0b", is refused so the text cannot be cut short by later C-string use.
    text.resize(chars.size());
    chars.CopyTo(text.data());
    text.pop_back();
    return text.find(u'\0') == std::u16string::npos ? RPC_S_OK : RPC_X_BAD_STUB_DATA;
}

void WriteProof(NdrWriter& writer, const platform::logon::Proof& proof) {
    WriteText(writer, proof.account);
    // The 64-bit challenge id is split low long first. For example, 0x0000000200000005 goes out as
    // 5 and then 2.
    writer.WriteLong(static_cast<std::uint32_t>(proof.challengeId));
    writer.WriteLong(static_cast<std::uint32_t>(proof.challengeId >> 32));
    writer.WriteArray(std::span<const BYTE>(proof.response));
}

RPC_STATUS ReadProof(NdrReader& reader, platform::logon::Proof& proof) {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    ByteView response;
    RPC_STATUS status = ReadText(reader, proof.account);
    if (status != RPC_S_OK || (status = reader.ReadLong(low)) != RPC_S_OK ||
        (status = reader.ReadLong(high)) != RPC_S_OK || (status = reader.ReadArray(response)) != RPC_S_OK) {
        return status;
    }
    // The response array must have exactly the fixed size of Proof::response. A shorter or longer
    // array is refused before any byte is copied.
    if (response.size() != proof.response.size()) {
        return RPC_X_BAD_STUB_DATA;
    }
    // Rebuilds the id in the reverse of WriteProof's split: high 2 and low 5 give
    // 0x0000000200000005.
    proof.challengeId = std::uint64_t{high} << 32 | low;
    std::copy(response.begin(), response.end(), proof.response.begin());
    return RPC_S_OK;
}

void WriteEntry(NdrWriter& writer, const Entry& entry) {
    BYTE uuid[16];
    // The UUID goes out in its 16-byte wire form as a conformant byte array, not as a GUID
    // structure.
    WriteUuid(entry.interfaceId.SyntaxGUID, uuid);
    writer.WriteArray(std::span<const BYTE>(uuid));
    // The 16-bit versions are widened to longs. ReadEntry narrows them back.
    writer.WriteLong(std::uint32_t{entry.interfaceId.SyntaxVersion.MajorVersion});
    writer.WriteLong(std::uint32_t{entry.interfaceId.SyntaxVersion.MinorVersion});
    WriteText(writer, entry.protseq);
    WriteText(writer, entry.endpoint);
    WriteText(writer, entry.annotation);
    writer.WriteLong(entry.processId);
}

RPC_STATUS ReadEntry(NdrReader& reader, Entry& entry) {
    ByteView uuid;
    RPC_STATUS status = reader.ReadArray(uuid);
    if (status != RPC_S_OK) {
        return status;
    }
    // Any array length other than 16 is refused, so the fixed-size first<16>() view below never
    // reads past the data.
    if (uuid.size() != 16) {
        return RPC_X_BAD_STUB_DATA;
    }
    entry.interfaceId.SyntaxGUID = ReadUuid(uuid.first<16>());
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    if ((status = reader.ReadLong(major)) != RPC_S_OK || (status = reader.ReadLong(minor)) != RPC_S_OK) {
        return status;
    }
    // Versions above 0xFFFF are refused because they would be truncated by the USHORT cast below.
    if (major > 0xFFFF || minor > 0xFFFF) {
        return RPC_X_BAD_STUB_DATA;
    }
    entry.interfaceId.SyntaxVersion = {static_cast<USHORT>(major), static_cast<USHORT>(minor)};
    if ((status = ReadText(reader, entry.protseq)) != RPC_S_OK ||
        (status = ReadText(reader, entry.endpoint)) != RPC_S_OK ||
        (status = ReadText(reader, entry.annotation)) != RPC_S_OK) {
        return status;
    }
    // The process id is the last field, so its read status is the entry's status.
    return reader.ReadLong(entry.processId);
}

} // namespace rpc::epmap
