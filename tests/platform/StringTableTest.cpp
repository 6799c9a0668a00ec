/*
 * Checks the string-table loader behind LoadStringW. Texts come back unchanged, including blanks
 * and characters beyond the BMP. A copy holds at most capacity minus one characters plus a NUL. An
 * absent id, an unknown handle, a zero capacity or a null buffer gives 0 with a matching
 * last-error code. Load reads through one 256-character buffer for each check.
 */
#include "platform/text/StringTable.h"
#include "platform/text/WideString.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"
#include "resources/agent/StringIds.h"
#include "tests/platform/StringIds.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace strings = platform_test_strings;

// The result is built from the returned length, which must also equal lstrlenW of the buffer. So a
// text that comes back unterminated, or with a NUL inside it, fails here.
std::u16string Load(HINSTANCE table, UINT id, int capacity = 256) {
    WCHAR buffer[256];
    const int length = LoadStringW(table, id, buffer, capacity);
    EXPECT_EQ(length, lstrlenW(buffer));
    return std::u16string(buffer, length);
}

TEST(StringTable, TextsComeBackExactlyAsWritten) {
    struct Case {
        UINT id;
        std::u16string text;
    };
    const Case cases[] = {
        {strings::kPlain, u"Veltra Tarn"},
        {strings::kBlanks, u"  two blanks each side  "},
        {strings::kQuotes, u"Cannot find the \" \"ipconfig\" \" command."},
        {strings::kBackslash, u"ERROR1\\"},
        {strings::kEscapes, u"tab\there\r\nnext line"},
        {strings::kNonAscii, u"\u30CB \u00C5 \U0001F600"},
        {strings::kHighest, u"x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Load(strings::Instance(), c.id), c.text) << c.id;
    }
}

TEST(StringTable, CopiesAtMostCapacityMinusOneAndTerminates) {
    WCHAR buffer[16];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // Capacity 7 gives the first 6 characters of the 11-character text and a NUL; buffer[7] still
    // holding '#' shows nothing past the capacity was written.
    EXPECT_EQ(LoadStringW(strings::Instance(), strings::kPlain, buffer, 7), 6);
    EXPECT_EQ(std::u16string(buffer), u"Veltra");
    EXPECT_EQ(buffer[7], u'#');
    // Capacity 1 leaves room only for the NUL, so no characters are copied and the call returns 0.
    EXPECT_EQ(LoadStringW(strings::Instance(), strings::kPlain, buffer, 1), 0);
    EXPECT_EQ(buffer[0], 0);
}

TEST(StringTable, AbsentIdGivesZeroAndAnEmptyBuffer) {
    WCHAR buffer[16] = u"stale";
    // Clearing the last error and seeding the buffer with "stale" make both checks show only what
    // this failed call did.
    SetLastError(0);
    EXPECT_EQ(LoadStringW(strings::Instance(), 7, buffer, 16), 0);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_EQ(buffer[0], 0);
}

TEST(StringTable, HandlesNameTheirTableAndBadArgumentsFail) {
    WCHAR buffer[16];
    // This program links two tables, so a null handle does not say which one is meant.
    EXPECT_EQ(LoadStringW(nullptr, strings::kPlain, buffer, 16), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    int unrelated = 0;
    // The address of a local int names neither table and fails like a null handle.
    EXPECT_EQ(LoadStringW(&unrelated, strings::kPlain, buffer, 16), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(LoadStringW(strings::Instance(), strings::kPlain, buffer, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(LoadStringW(strings::Instance(), strings::kPlain, nullptr, 16), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(StringTable, AgentTableHoldsItsTextsWithTheirBlanks) {
    const HINSTANCE agent = agent_strings::Instance();
    EXPECT_EQ(Load(agent, agent_strings::kDetectShareDrive), u"On Node 2, detect share drive  ");
    EXPECT_EQ(Load(agent, agent_strings::kMustBeNtfs), u" .  The file system type must be NTFS.");
    EXPECT_EQ(Load(agent, agent_strings::kReserveReleaseTest),
              u"Perform SCSI Reserve/Release test on Physical Drive  ");
    // The non-NTFS marker is read with a capacity of 8: exactly its seven characters.
    EXPECT_EQ(Load(agent, agent_strings::kNotNtfsMarker, 8), u"ERROR1\\");
    EXPECT_EQ(agent_strings::kTcpIpNotRunning, 10u);
    EXPECT_EQ(agent_strings::kDetected, 94u);
}

} // namespace
