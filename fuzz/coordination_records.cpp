// The records the two agents exchange, from any bytes: a drive message (whole 56-byte records,
// at most 24) and the reserve/release channel's 4112-byte command record. The first byte
// chooses which. A record is decoded or refused (false, ERROR_INVALID_DATA); one that decodes
// is encoded again to the same fields.
#include "agent/coordination/CommandRecord.h"
#include "agent/coordination/DriveRecord.h"
#include "fuzz/FuzzCheck.h"
#include "platform/win32/WinError.h"

namespace {

using namespace agent::coordination;

void CheckDrives(std::span<const BYTE> bytes) {
    std::vector<DriveRecord> records;
    if (!DecodeDriveRecords(bytes, records)) {
        return;
    }
    fuzz::Require(records.size() * kDriveRecordSize == bytes.size() && records.size() <= kMaxDriveRecords,
                  "a drive message of another size was taken", static_cast<long long>(bytes.size()));
    for (const DriveRecord& record : records) {
        // A peer's name of 5 to 8 characters is read, but this side writes only names that
        // leave room for their NUL; a longer one goes out as no name.
        DriveRecord expected = record;
        if (expected.fileSystem.size() > kMaxFileSystemName) {
            expected.fileSystem.clear();
        }
        DriveRecord decoded;
        fuzz::Require(DecodeDriveRecord(EncodeDriveRecord(record), decoded) && decoded == expected,
                      "a drive record does not survive encoding");
    }
}

void CheckCommand(std::span<const BYTE> bytes) {
    CommandRecord record;
    DWORD status = DecodeCommandRecord(bytes, record);
    fuzz::Require(status == ERROR_SUCCESS || status == ERROR_INVALID_DATA, "DecodeCommandRecord",
                  static_cast<long long>(status));
    if (status != ERROR_SUCCESS) {
        return;
    }
    fuzz::Require(bytes.size() == kCommandRecordSize && record.text.size() <= kMaxCommandText,
                  "a command record of another size was taken");
    CommandRecordBytes encoded{};
    fuzz::Require(EncodeCommandRecord(record, encoded), "a decoded command record does not encode");
    CommandRecord decoded;
    fuzz::Require(DecodeCommandRecord(encoded, decoded) == ERROR_SUCCESS && decoded == record,
                  "a command record does not survive encoding");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    std::span<const BYTE> bytes(data + 1, size - 1);
    if (data[0] & 1) {
        CheckCommand(bytes);
    } else {
        CheckDrives(bytes);
    }
    return 0;
}
