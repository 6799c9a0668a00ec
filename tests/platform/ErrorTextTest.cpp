/*
 * FormatLastErrorText writes the system text of the thread's last error into a caller buffer,
 * drops its trailing line break and adds the number as " (0x…)" in lowercase hex. It returns the
 * buffer. ComposeErrorText does the same composition from a given text and number. A text is shown
 * only when the capacity is at least its length with line break plus 14. Otherwise, or for an
 * unknown number or an empty text, the buffer is left empty.
 */
#include "platform/win32/ErrorText.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ErrorText, SystemTextWithoutLineBreakThenTheNumberInLowerCaseHex) {
    struct Case {
        DWORD error;
        std::u16string text;
    };
    const Case cases[] = {
        {ERROR_ACCESS_DENIED, u"Access is denied. (0x5)"},
        {ERROR_SERVICE_EXISTS, u"The specified service already exists. (0x431)"},
        {RPC_S_SERVER_UNAVAILABLE, u"The RPC server is unavailable. (0x6ba)"},
    };
    for (const Case& c : cases) {
        WCHAR buffer[256];
        SetLastError(c.error);
        // The result is the buffer pointer itself, not a copy.
        EXPECT_EQ(platform::FormatLastErrorText(buffer, 256), buffer);
        EXPECT_EQ(std::u16string(buffer), c.text);
    }
}

TEST(ErrorText, EmptyForAnUnknownNumberOrNoError) {
    WCHAR buffer[256] = u"stale";
    // This number has no system text, so the buffer is emptied, "stale" included.
    SetLastError(0x800706BA);
    EXPECT_EQ(std::u16string(platform::FormatLastErrorText(buffer, 256)), u"");
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(platform::FormatLastErrorText(buffer, 256)),
              u"The operation completed successfully. (0x0)");
}

TEST(ErrorText, TheFourteenCharacterRuleDecidesWhetherATextIsShown) {
    // "Access is denied.\r\n" is 19 characters: it needs a capacity of 33.
    WCHAR buffer[40];
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(std::u16string(platform::FormatLastErrorText(buffer, 33)), u"Access is denied. (0x5)");
    // 32 is one short of 19 + 14, so the buffer is emptied even though the 24 characters with NUL
    // would fit.
    EXPECT_EQ(std::u16string(platform::FormatLastErrorText(buffer, 32)), u"");
}

TEST(ErrorText, AnEightDigitNumberStillFitsAtTheSmallestAcceptedCapacity) {
    // 10 characters of text + CR LF = 12; + 14 = 26. The line "0123456789 (0x800706ba)" needs 24
    // characters with its NUL; nothing beyond the capacity may change.
    const std::u16string systemText = u"0123456789\r\n";
    WCHAR buffer[32];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    platform::ComposeErrorText(buffer, 26, systemText, 0x800706BA);
    EXPECT_EQ(std::u16string(buffer), u"0123456789 (0x800706ba)");
    // The slot just past the capacity keeps its '#'.
    EXPECT_EQ(buffer[26], u'#');
    // 25 is one below 12 + 14, so nothing is shown.
    platform::ComposeErrorText(buffer, 25, systemText, 0x800706BA);
    EXPECT_EQ(buffer[0], 0);
}

TEST(ErrorText, ATextWithoutLineBreakKeepsItsCharacters) {
    WCHAR buffer[64];
    // Without CR LF all 11 characters stay, and 11 + 14 = 25 fits in 64.
    platform::ComposeErrorText(buffer, 64, u"No line end", 2);
    EXPECT_EQ(std::u16string(buffer), u"No line end (0x2)");
    platform::ComposeErrorText(buffer, 64, u"", 2);
    EXPECT_EQ(buffer[0], 0);
}

} // namespace
