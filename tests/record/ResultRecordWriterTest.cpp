/*
 * Checks how ResultRecordWriter lays token and value items into a fixed WCHAR reply buffer and
 * what it does when the buffer runs short. ReplyBuffer zero-fills the capacity, can preload text
 * (even text with no NUL at all), and puts guard characters after the capacity so that a write
 * past the end shows up. Each test builds a writer over that buffer and reads back both the
 * NUL-terminated record and the state behind it. The later tests trace the character arithmetic of
 * dropping an item, of room kept for a closing verdict, and of buffers too small to hold anything.
 */
#include "agent/record/ResultRecordWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace resultrecord;
namespace ts = resultrecord::teststorage;

namespace {

// A reply buffer of `capacity` characters, zero-filled, followed by guard characters that the
// writer must never touch.
class ReplyBuffer {
public:
    // Guard characters follow the capacity; CleanAfter fails if any of them changes.
    static constexpr WCHAR kGuard = u'#';
    static constexpr std::size_t kGuardLength = 8;

    // Only the first `capacity` characters are zeroed, then `start` is copied over them, so a test
    // can preload an embedded NUL or a buffer with no terminator at all.
    explicit ReplyBuffer(std::size_t capacity, std::u16string_view start = u"")
        : m_capacity(capacity), m_chars(capacity + kGuardLength, kGuard) {
        std::fill(m_chars.begin(), m_chars.begin() + capacity, WCHAR{0});
        std::copy(start.begin(), start.end(), m_chars.begin());
    }

    WCHAR* Data() { return m_chars.data(); }
    std::size_t Capacity() const { return m_capacity; }

    // The record up to its terminator.
    std::u16string Record() const {
        // Stops at the first NUL or at the capacity, so an unterminated buffer reads back whole.
        const auto end = std::find(m_chars.begin(), m_chars.begin() + m_capacity, WCHAR{0});
        return std::u16string(m_chars.begin(), end);
    }
    // Every character after the terminator up to the capacity is NUL, the guard is intact.
    bool CleanAfter(std::size_t length) const {
        // Checks that every character from `length` to the capacity is NUL and that each guard
        // character is still intact.
        return std::all_of(m_chars.begin() + length, m_chars.begin() + m_capacity,
                           [](WCHAR c) { return c == 0; }) &&
               std::all_of(m_chars.begin() + m_capacity, m_chars.end(), [](WCHAR c) { return c == kGuard; });
    }

private:
    std::size_t m_capacity;
    std::vector<WCHAR> m_chars;
};

// The expected text shows the forms: the leading item has no bar before its token, a Version
// renders as "2.10", a DriveLetter as "E:", and data items end in a bar. Text() returns the same
// characters the buffer holds.
TEST(ResultRecordWriter, WritesItemFormsInOrder) {
    ReplyBuffer buffer(256);
    ResultRecordWriter writer(buffer.Data(), buffer.Capacity());
    EXPECT_TRUE(writer.WriteLeading(ts::token::kAdapterTestTitle, u"Detect: ", u"Alpha"));
    EXPECT_TRUE(writer.Append(ts::token::kAdapterSlotPass, u"Alpha", u"  located in slot number(s): ", 3));
    EXPECT_TRUE(writer.Append(ts::token::kDriverVersionPass, u"Detected driver version  ", Version{2, 10}));
    EXPECT_TRUE(writer.Append(ts::token::kDriverCheckPass));
    EXPECT_TRUE(writer.AppendData(ts::token::FirmwareRevision(0), FirmwareRevision{{'2', '.', '1', '0'}}));
    EXPECT_TRUE(
        writer.Append(ts::token::SharedDriveTitle(1), u"On Node 2, detect share drive  ", DriveLetter{u'E'}));
    EXPECT_TRUE(writer.AppendData(ts::token::kSharedDriveCount, 1));
    EXPECT_TRUE(writer.Append(ts::token::kReserveDriveCount, 1));
    EXPECT_TRUE(writer.Append(ts::token::ReserveDriveTitle(0), u"Physical Drive  ", -1));

    const std::u16string expected = u"TTD|Detect: Alpha|MSP|Alpha  located in slot number(s): 3"
                                    u"|MAPDRV|Detected driver version  2.10|TAPDRV|TFRM0|2.10|"
                                    u"||TTASD1|On Node 2, detect share drive  E:|NSDRV|1|"
                                    u"||NDRV|1|*|TTARRT0|Physical Drive  -1";
    EXPECT_EQ(buffer.Record(), expected);
    EXPECT_EQ(writer.Text(), expected);
    EXPECT_FALSE(writer.Dropped());
    EXPECT_TRUE(buffer.CleanAfter(expected.size()));
}

// Writing continues after the existing " " instead of overwriting it.
TEST(ResultRecordWriter, AppendsAfterTheBlankTheReplyStartsWith) {
    ReplyBuffer buffer(64, u" ");
    ResultRecordWriter writer(buffer.Data(), buffer.Capacity());
    writer.AppendData(getnicslots::token::KnownAdapterSlots(0), u"Net: ", u"embedded");
    EXPECT_EQ(buffer.Record(), u" ||NIC0|Net: embedded|");
}

// "TTD|Detect: X" is 13 characters; everything after it, including the old "|TTP|", must be
// zeroed.
TEST(ResultRecordWriter, LeadingHeadingReplacesWhatTheBufferHeld) {
    ReplyBuffer buffer(64, u" old|TTP|");
    ResultRecordWriter writer(buffer.Data(), buffer.Capacity());
    writer.WriteLeading(ts::token::kAdapterTestTitle, u"Detect: X");
    EXPECT_EQ(buffer.Record(), u"TTD|Detect: X");
    EXPECT_TRUE(buffer.CleanAfter(13));
}

// The record is just " " (length 1), so the "|TTP|" hidden behind the embedded NUL is cleared when
// the writer is constructed.
TEST(ResultRecordWriter, ClearsStaleTextAfterTheTerminator) {
    // Readers search the whole buffer, NULs included: nothing stale may stay behind the record.
    ReplyBuffer buffer(32, std::u16string_view(u" \0|TTP|", 7));
    ResultRecordWriter writer(buffer.Data(), buffer.Capacity());
    EXPECT_EQ(writer.Length(), 1u);
    EXPECT_TRUE(buffer.CleanAfter(1));
}

// A bar inside a value is written as U+00A6 so it cannot split the record. In firmware data, the
// NUL becomes a blank, '|' becomes U+00A6 and the byte 0xE9 becomes '?'.
TEST(ResultRecordWriter, KeepsValuesFromEndingEarly) {
    ReplyBuffer buffer(64);
    ResultRecordWriter writer(buffer.Data(), buffer.Capacity());
    writer.Append(ts::token::kStorageBoxFound, u"Box|TTP|");
    writer.AppendData(ts::token::FirmwareRevision(1), FirmwareRevision{{'1', '\0', '\x7C', '\xE9'}});
    EXPECT_EQ(buffer.Record(), u"|MAPSTO|Box\u00A6TTP\u00A6|TFRM1|1 \u00A6?|");
}

// "|TTP|abcd" takes 9 of the 10 places and the terminator takes the last one.
TEST(ResultRecordWriter, ItemFillingTheLastPlaceBeforeTheTerminatorFits) {
    ReplyBuffer buffer(10); // 9 characters and the terminator
    ResultRecordWriter writer(buffer.Data(), buffer.Capacity());
    EXPECT_TRUE(writer.Append(ts::token::kAdapterTestPass, u"abcd"));
    EXPECT_EQ(buffer.Record(), u"|TTP|abcd");
    EXPECT_FALSE(writer.Dropped());
    EXPECT_TRUE(buffer.CleanAfter(9));
}

// After 12 characters, an item of 12 more would leave no place for the terminator in 24, so it is
// refused. From then on every append fails, even ones that would fit, so the record stays a prefix
// of what was written.
TEST(ResultRecordWriter, ItemThatDoesNotFitIsDroppedWholeAndEndsTheRecord) {
    ReplyBuffer buffer(24);
    ResultRecordWriter writer(buffer.Data(), buffer.Capacity());
    EXPECT_TRUE(writer.Append(ts::token::kAdapterSlotFail, u"missing"));           // 12 characters
    EXPECT_FALSE(writer.Append(ts::token::kStorageBoxFound, u"Found the device")); // would need 24
    EXPECT_TRUE(writer.Dropped());
    EXPECT_FALSE(writer.Append(ts::token::kAdapterTestFail)); // would fit, but follows a dropped item
    EXPECT_FALSE(writer.AppendData(ts::token::kSharedDriveCount, 0));
    EXPECT_EQ(buffer.Record(), u"|MSF|missing");
    EXPECT_TRUE(buffer.CleanAfter(12));
}

// The 24 places minus 1 terminator minus 7 kept for the verdict leave 16 for items. "|MSF|missing"
// ends at 12, the next item would end at 20 and is dropped, and the closing verdict uses the kept
// room to end at 19.
TEST(ResultRecordWriter, ATestThatLostItemsStillEndsInItsVerdict) {
    ReplyBuffer buffer(24);
    ResultRecordWriter writer(buffer.Data(), buffer.Capacity());
    writer.KeepRoomForClosing(ts::token::kSharedStorageFail.size());     // 7: items end at 16 characters
    EXPECT_TRUE(writer.Append(ts::token::kAdapterSlotFail, u"missing")); // 12 characters
    EXPECT_FALSE(writer.Append(ts::token::SharedDrivePass(0)));          // would end at 20
    EXPECT_TRUE(writer.Dropped());
    EXPECT_TRUE(writer.AppendClosing(ts::token::kSharedStorageFail));
    EXPECT_EQ(buffer.Record(), u"|MSF|missing|TTFTD|");
    // The room is spent and the record stays a prefix plus its verdict.
    EXPECT_FALSE(writer.Append(ts::token::kAdapterTestPass));
    EXPECT_EQ(buffer.Record(), u"|MSF|missing|TTFTD|");
    EXPECT_TRUE(buffer.CleanAfter(19));
}

// With 16 places, 1 terminator and 5 kept, items may end at 10 at most, and "|TTP|abcde" ends
// exactly there. The room is kept again before the closing item, which ends at 15.
TEST(ResultRecordWriter, RoomKeptForAVerdictIsNoRoomForAnythingElse) {
    ReplyBuffer buffer(16);
    ResultRecordWriter writer(buffer.Data(), buffer.Capacity());
    writer.KeepRoomForClosing(5);
    EXPECT_TRUE(writer.Append(ts::token::kAdapterTestPass, u"abcde")); // 10 characters, the most
    writer.KeepRoomForClosing(5);
    EXPECT_TRUE(writer.AppendClosing(ts::token::kAdapterTestPass)); // 15 with the verdict
    EXPECT_FALSE(writer.Dropped());
    EXPECT_EQ(buffer.Record(), u"|TTP|abcde|TTP|");
    // A verdict longer than the room kept for it does not fit either.
    ReplyBuffer small(12);
    ResultRecordWriter narrow(small.Data(), small.Capacity());
    narrow.KeepRoomForClosing(2);
    EXPECT_TRUE(narrow.Append(ts::token::kAdapterTestPass, u"abc"));
    // The verdict is longer than the 2 places kept for it and does not fit in the space left, so
    // it is refused and "|TTP|abc" stays.
    EXPECT_FALSE(narrow.AppendClosing(ts::token::kSharedStorageFail));
    EXPECT_EQ(small.Record(), u"|TTP|abc");
    EXPECT_TRUE(small.CleanAfter(8));
}

// Capacity 0 has no place at all and capacity 1 only the terminator, so even the shortest item is
// dropped.
TEST(ResultRecordWriter, DropsEverythingWithoutRoom) {
    for (std::size_t capacity : {0u, 1u}) {
        ReplyBuffer buffer(capacity);
        ResultRecordWriter writer(buffer.Data(), buffer.Capacity());
        EXPECT_FALSE(writer.Append(ts::token::kAdapterTestPass)) << capacity;
        EXPECT_TRUE(writer.Dropped());
        EXPECT_TRUE(buffer.CleanAfter(0));
    }
}

// No NUL within the 4 places, so the constructor cuts the last character to terminate the record.
// The 3 characters left plus the terminator then fill the buffer.
TEST(ResultRecordWriter, TerminatesBufferThatHasNoNul) {
    ReplyBuffer buffer(4, u"abcd");
    ResultRecordWriter writer(buffer.Data(), buffer.Capacity());
    EXPECT_EQ(buffer.Record(), u"abc");
    EXPECT_FALSE(writer.Append(ts::token::kAdapterTestPass));
    EXPECT_TRUE(buffer.CleanAfter(3));
}

// An empty token is refused and counts as a dropped item, leaving the record empty.
TEST(ResultRecordWriter, RefusesEmptyToken) {
    ReplyBuffer buffer(64);
    ResultRecordWriter writer(buffer.Data(), buffer.Capacity());
    EXPECT_FALSE(writer.Append(RecordToken(u""), u"value"));
    EXPECT_TRUE(writer.Dropped());
    EXPECT_EQ(buffer.Record(), u"");
}

} // namespace
