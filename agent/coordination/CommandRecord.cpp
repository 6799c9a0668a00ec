/*
 * Encodes and decodes the 4112-byte command record of the reserve/release channel at fixed
 * little-endian offsets. Each side checks its own bound first: encoding refuses text that would
 * not come back whole, and decoding refuses any other length or a text without its NUL.
 */
#include "agent/coordination/CommandRecord.h"

#include "agent/coordination/RecordBytes.h"
#include "platform/win32/WinError.h"

namespace agent::coordination {
namespace {

constexpr std::size_t kTextAt = 0;
constexpr std::size_t kCommandAt = 4100;
constexpr std::size_t kFlagAt = 4104;
constexpr std::size_t kStatusAt = 4108;

} // namespace

bool EncodeCommandRecord(const CommandRecord& record, CommandRecordBytes& bytes) {
    // The NUL check matters because decoding stops at the first NUL, so an inner NUL would arrive
    // as a shorter text.
    if (record.text.size() > kMaxCommandText || record.text.find(u'\0') != std::u16string::npos) {
        return false;
    }
    // Zeroing first leaves the text's terminator, the unused rest of the text field and the
    // padding at 4105 to 4107 as zero.
    bytes.fill(0);
    for (std::size_t i = 0; i < record.text.size(); ++i) {
        PutLittleEndian<WORD>(bytes.data(), kTextAt + 2 * i, record.text[i]);
    }
    PutLittleEndian<DWORD>(bytes.data(), kCommandAt, record.command);
    bytes[kFlagAt] = record.flag;
    PutLittleEndian<DWORD>(bytes.data(), kStatusAt, record.status);
    return true;
}

DWORD DecodeCommandRecord(std::span<const BYTE> bytes, CommandRecord& record) {
    if (bytes.size() != kCommandRecordSize) {
        return ERROR_INVALID_DATA;
    }
    CommandRecord decoded;
    std::size_t unit = 0;
    for (; unit < kCommandTextUnits; ++unit) {
        auto character = static_cast<WCHAR>(GetLittleEndian<WORD>(bytes.data(), kTextAt + 2 * unit));
        if (character == u'\0') {
            break;
        }
        decoded.text.push_back(character);
    }
    // Reaching 2050 units means no NUL within the 4100 text bytes, so the text has no end inside
    // its field.
    if (unit == kCommandTextUnits) {
        return ERROR_INVALID_DATA;
    }
    decoded.command = GetLittleEndian<DWORD>(bytes.data(), kCommandAt);
    decoded.flag = bytes[kFlagAt];
    decoded.status = GetLittleEndian<DWORD>(bytes.data(), kStatusAt);
    // The caller's record is replaced only on success and stays as it was on either error.
    record = std::move(decoded);
    return ERROR_SUCCESS;
}

} // namespace agent::coordination
