// The two records the agents exchange, byte for byte: a peer built elsewhere reads the same
// offsets, and what arrives from a peer is checked before it is read.
#include "agent/coordination/CommandRecord.h"
#include "agent/coordination/DriveRecord.h"
#include "platform/win32/WinError.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace agent::coordination;

DriveRecord SampleDrive() {
    DriveRecord drive;
    drive.driveLetter = u'E';
    drive.diskSignature = 0x11223344;
    drive.fileSystem = u"NTFS";
    drive.startingOffset = 0x0102030405060708;
    drive.partitionLength = 0x1112131415161718;
    drive.hiddenSectors = 0x21222324;
    drive.partitionNumber = 0x31323334;
    drive.partitionType = 0x07;
    drive.bootIndicator = 0x41;
    drive.recognizedPartition = 0x42;
    drive.rewritePartition = 0x43;
    return drive;
}

TEST(DriveRecord, LaysOutEveryFieldAtItsOffsetLittleEndian) {
    const DriveRecordBytes bytes = EncodeDriveRecord(SampleDrive());
    const DriveRecordBytes expected = {
        'E',  0,    0,    0,    0x44, 0x33, 0x22, 0x11,             // letter, zero, signature
        'N',  0,    'T',  0,    'F',  0,    'S',  0,    0, 0, 0, 0, // file system,
        0,    0,    0,    0,                                        //   NUL-padded to 16
        0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,             // starting offset
        0x18, 0x17, 0x16, 0x15, 0x14, 0x13, 0x12, 0x11,             // length
        0x24, 0x23, 0x22, 0x21, 0x34, 0x33, 0x32, 0x31,             // hidden, number
        0x07, 0x41, 0x42, 0x43, 0,    0,    0,    0};               // type, flags, zero
    EXPECT_EQ(bytes, expected);

    DriveRecord decoded;
    ASSERT_TRUE(DecodeDriveRecord(bytes, decoded));
    EXPECT_EQ(decoded, SampleDrive());
}

TEST(DriveRecord, AFileSystemNameThatDoesNotFitIsLeftOutWhole) {
    DriveRecord drive = SampleDrive();
    drive.fileSystem = u"FAT32";
    DriveRecord decoded;
    ASSERT_TRUE(DecodeDriveRecord(EncodeDriveRecord(drive), decoded));
    EXPECT_EQ(decoded.fileSystem, u"");

    // A peer's name that fills its field without a NUL is read up to the field's end only.
    DriveRecordBytes bytes = EncodeDriveRecord(SampleDrive());
    for (std::size_t i = 8; i < 24; i += 2) {
        bytes[i] = 'X';
    }
    ASSERT_TRUE(DecodeDriveRecord(bytes, decoded));
    EXPECT_EQ(decoded.fileSystem, u"XXXXXXXX");
    EXPECT_EQ(decoded.startingOffset, SampleDrive().startingOffset);
}

TEST(DriveRecord, AMessageIsAWholeNumberOfRecordsAtMostTwentyFour) {
    struct Case {
        std::size_t size;
        bool accepted;
        std::size_t records;
    };
    const Case cases[] = {{0, true, 0},   {56, true, 1},       {55, false, 0},
                          {57, false, 0}, {56 * 24, true, 24}, {56 * 25, false, 0}};
    for (const Case& c : cases) {
        std::vector<BYTE> message;
        while (message.size() + kDriveRecordSize <= c.size) {
            const DriveRecordBytes one = EncodeDriveRecord(SampleDrive());
            message.insert(message.end(), one.begin(), one.end());
        }
        message.resize(c.size, 0);
        std::vector<DriveRecord> records(3);
        EXPECT_EQ(DecodeDriveRecords(message, records), c.accepted) << c.size;
        if (c.accepted) {
            EXPECT_EQ(records.size(), c.records) << c.size;
        }
    }
    DriveRecord one;
    EXPECT_FALSE(DecodeDriveRecord(std::vector<BYTE>(55), one));
}

TEST(DriveRecord, TheSameSharedDriveBySignatureStartAndLength) {
    const DriveRecord mine = SampleDrive();
    DriveRecord theirs = mine;
    theirs.driveLetter = u'F'; // the other node may see it under another letter
    theirs.partitionNumber = 9;
    EXPECT_TRUE(SameSharedDrive(mine, theirs));
    for (auto change :
         {+[](DriveRecord& d) { ++d.diskSignature; }, +[](DriveRecord& d) { ++d.startingOffset; },
          +[](DriveRecord& d) { ++d.partitionLength; }}) {
        DriveRecord other = mine;
        change(other);
        EXPECT_FALSE(SameSharedDrive(mine, other));
    }
}

TEST(CommandRecord, LaysOutTextCommandFlagAndStatus) {
    const CommandRecord record{u"\\\\.\\E:", kReserveDisk, 1, 0xA1B2C3D4};
    CommandRecordBytes bytes{};
    bytes.fill(0xEE);
    ASSERT_TRUE(EncodeCommandRecord(record, bytes));
    const BYTE text[] = {'\\', 0, '\\', 0, '.', 0, '\\', 0, 'E', 0, ':', 0, 0, 0};
    EXPECT_TRUE(std::equal(std::begin(text), std::end(text), bytes.begin()));
    EXPECT_TRUE(
        std::all_of(bytes.begin() + sizeof(text), bytes.begin() + 4100, [](BYTE b) { return b == 0; }));
    const BYTE tail[] = {4, 0, 0, 0, 1, 0, 0, 0, 0xD4, 0xC3, 0xB2, 0xA1};
    EXPECT_TRUE(std::equal(std::begin(tail), std::end(tail), bytes.begin() + 4100));

    CommandRecord decoded;
    ASSERT_EQ(DecodeCommandRecord(bytes, decoded), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(decoded, record);
}

TEST(CommandRecord, RefusesWhatIsNotOneWholeRecord) {
    CommandRecordBytes bytes{};
    CommandRecord decoded;
    EXPECT_EQ(DecodeCommandRecord(std::span(bytes.data(), 4111), decoded),
              static_cast<DWORD>(ERROR_INVALID_DATA));
    std::vector<BYTE> longer(4113);
    EXPECT_EQ(DecodeCommandRecord(longer, decoded), static_cast<DWORD>(ERROR_INVALID_DATA));

    // A text that fills its whole field leaves no room for its NUL.
    for (std::size_t i = 0; i < 4100; i += 2) {
        bytes[i] = 'A';
    }
    EXPECT_EQ(DecodeCommandRecord(bytes, decoded), static_cast<DWORD>(ERROR_INVALID_DATA));
    bytes[4098] = 0;
    ASSERT_EQ(DecodeCommandRecord(bytes, decoded), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(decoded.text.size(), kMaxCommandText);

    // The encoder refuses the same: a text that would not arrive whole.
    EXPECT_TRUE(EncodeCommandRecord({std::u16string(kMaxCommandText, u'A')}, bytes));
    EXPECT_FALSE(EncodeCommandRecord({std::u16string(kMaxCommandText + 1, u'A')}, bytes));
    EXPECT_FALSE(EncodeCommandRecord({std::u16string(u"E\0F", 3)}, bytes));
}

} // namespace
