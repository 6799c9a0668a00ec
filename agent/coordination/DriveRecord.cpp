/*
 * Encodes and decodes the 56-byte drive record at fixed little-endian offsets, decodes a drive
 * message as records laid back to back, and compares two records by the fields that identify a
 * shared partition. Encoding starts from an all-zero array, so every gap and any file-system name
 * that does not fit stays zero. Decoding reads each field back from the same offsets, and
 * DecodeDriveRecords hands each 56-byte slice to DecodeDriveRecord.
 */
#include "agent/coordination/DriveRecord.h"

#include "agent/coordination/RecordBytes.h"

namespace agent::coordination {
namespace {

constexpr std::size_t kLetterAt = 0;
constexpr std::size_t kSignatureAt = 4;
constexpr std::size_t kFileSystemAt = 8;
constexpr std::size_t kFileSystemUnits = 8; // 16 bytes
constexpr std::size_t kStartingOffsetAt = 24;
constexpr std::size_t kPartitionLengthAt = 32;
constexpr std::size_t kHiddenSectorsAt = 40;
constexpr std::size_t kPartitionNumberAt = 44;
constexpr std::size_t kPartitionTypeAt = 48;
constexpr std::size_t kBootIndicatorAt = 49;
constexpr std::size_t kRecognizedAt = 50;
constexpr std::size_t kRewriteAt = 51;

// At most four characters in an eight-unit field, so units 4 to 7 stay zero and the name always
// ends with a NUL inside its field.
bool FitsFileSystemField(const std::u16string& name) {
    return name.size() <= kMaxFileSystemName && name.find(u'\0') == std::u16string::npos;
}

} // namespace

DriveRecordBytes EncodeDriveRecord(const DriveRecord& record) {
    DriveRecordBytes bytes{};
    PutLittleEndian<WORD>(bytes.data(), kLetterAt, record.driveLetter);
    PutLittleEndian<DWORD>(bytes.data(), kSignatureAt, record.diskSignature);
    // A name that does not fit is skipped whole, not cut short: the field stays all zero and
    // decodes as "".
    if (FitsFileSystemField(record.fileSystem)) {
        for (std::size_t i = 0; i < record.fileSystem.size(); ++i) {
            PutLittleEndian<WORD>(bytes.data(), kFileSystemAt + 2 * i, record.fileSystem[i]);
        }
    }
    PutLittleEndian<LONGLONG>(bytes.data(), kStartingOffsetAt, record.startingOffset);
    PutLittleEndian<LONGLONG>(bytes.data(), kPartitionLengthAt, record.partitionLength);
    PutLittleEndian<DWORD>(bytes.data(), kHiddenSectorsAt, record.hiddenSectors);
    PutLittleEndian<DWORD>(bytes.data(), kPartitionNumberAt, record.partitionNumber);
    bytes[kPartitionTypeAt] = record.partitionType;
    bytes[kBootIndicatorAt] = record.bootIndicator;
    bytes[kRecognizedAt] = record.recognizedPartition;
    bytes[kRewriteAt] = record.rewritePartition;
    return bytes;
}

bool DecodeDriveRecord(std::span<const BYTE> bytes, DriveRecord& record) {
    // DecodeDriveRecords always passes slices of exactly this size, so this check only rejects
    // direct callers.
    if (bytes.size() != kDriveRecordSize) {
        return false;
    }
    const BYTE* data = bytes.data();
    DriveRecord decoded;
    decoded.driveLetter = GetLittleEndian<WORD>(data, kLetterAt);
    decoded.diskSignature = GetLittleEndian<DWORD>(data, kSignatureAt);
    // A peer's name without its NUL inside the field is taken up to the field's end.
    for (std::size_t i = 0; i < kFileSystemUnits; ++i) {
        // Unlike the encoder, up to all eight units are accepted here, so a peer's name of five to
        // eight characters decodes in full.
        auto unit = static_cast<WCHAR>(GetLittleEndian<WORD>(data, kFileSystemAt + 2 * i));
        if (unit == u'\0') {
            break;
        }
        decoded.fileSystem.push_back(unit);
    }
    decoded.startingOffset = GetLittleEndian<LONGLONG>(data, kStartingOffsetAt);
    decoded.partitionLength = GetLittleEndian<LONGLONG>(data, kPartitionLengthAt);
    decoded.hiddenSectors = GetLittleEndian<DWORD>(data, kHiddenSectorsAt);
    decoded.partitionNumber = GetLittleEndian<DWORD>(data, kPartitionNumberAt);
    decoded.partitionType = data[kPartitionTypeAt];
    decoded.bootIndicator = data[kBootIndicatorAt];
    decoded.recognizedPartition = data[kRecognizedAt];
    decoded.rewritePartition = data[kRewriteAt];
    record = std::move(decoded);
    return true;
}

bool DecodeDriveRecords(std::span<const BYTE> bytes, std::vector<DriveRecord>& records) {
    // For example, 112 bytes gives two records and 0 bytes gives an empty vector and true, while
    // 1400 bytes (25 records) is refused although it is a multiple of 56.
    if (bytes.size() % kDriveRecordSize != 0 || bytes.size() > kMaxDriveRecords * kDriveRecordSize) {
        return false;
    }
    std::vector<DriveRecord> decoded(bytes.size() / kDriveRecordSize);
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        // Each slice is exactly kDriveRecordSize bytes, so this decode cannot fail and its result
        // is not needed.
        DecodeDriveRecord(bytes.subspan(i * kDriveRecordSize, kDriveRecordSize), decoded[i]);
    }
    // `records` is replaced only when the whole message is valid, and is left untouched on
    // failure.
    records = std::move(decoded);
    return true;
}

// Drive letter, file system and partition number are not compared, so the same partition seen
// under different letters on the two nodes still matches.
bool SameSharedDrive(const DriveRecord& left, const DriveRecord& right) {
    return left.diskSignature == right.diskSignature && left.startingOffset == right.startingOffset &&
           left.partitionLength == right.partitionLength;
}

} // namespace agent::coordination
