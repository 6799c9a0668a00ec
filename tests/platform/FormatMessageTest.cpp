/*
 * Checks FormatMessageW over the error table. System text is allocated with its CR LF and freed
 * with LocalFree, and a caller buffer must hold the text and its terminator. Inserts %1 and %2 are
 * filled from an argument array, refused without one, or left as they stand with IGNORE_INSERTS.
 * FROM_STRING, and an argument array without its flag, are refused. kTableTexts expands the same
 * table file into name and text pairs, so one loop can check every entry.
 */
#include "platform/win32/FormatMessage.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// 0x100 | 0x1000 | 0x2000, which is the 0x3100 checked below.
constexpr DWORD kAllocateFromSystem =
    FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY;

// Every text of the error table, as data: one loop checks them all (a check written out per
// entry would be hundreds of assertion expansions in one function, slow to compile).
struct TableText {
    const char* name;
    const char* text;
};
// Each TARN_ERROR row of the included table becomes its stringized name and its text; the number
// is not kept.
constexpr TableText kTableTexts[] = {
#define TARN_ERROR(name, number, text) {#name, text},
#include "platform/win32/ErrorTable.inc"
#undef TARN_ERROR
};

TEST(FormatMessage, AllocatesTheSystemTextWithItsLineBreak) {
    EXPECT_EQ(kAllocateFromSystem, 0x3100u);
    struct Case {
        DWORD error;
        std::u16string text;
    };
    const Case cases[] = {
        {ERROR_ACCESS_DENIED, u"Access is denied.\r\n"},
        {ERROR_SERVICE_DOES_NOT_EXIST, u"The specified service does not exist as an installed service.\r\n"},
        {RPC_S_SERVER_UNAVAILABLE, u"The RPC server is unavailable.\r\n"},
        {NERR_NetNameNotFound, u"This shared resource does not exist.\r\n"},
        {ERROR_BAD_DRIVER, u"The specified driver is invalid.\r\n"},
    };
    for (const Case& c : cases) {
        LPWSTR text = nullptr;
        // The last error is set first so a success can be shown to leave it unchanged.
        SetLastError(c.error);
        // With ALLOCATE_BUFFER the buffer argument is the address of `text`, cast to LPWSTR. The
        // allocation is stored there and freed with LocalFree.
        const DWORD length = FormatMessageW(kAllocateFromSystem, nullptr, c.error, 0,
                                            reinterpret_cast<LPWSTR>(&text), 0, nullptr);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::u16string(text, length), c.text);
        // The returned length excludes the terminator, which sits at text[length].
        EXPECT_EQ(text[length], 0);
        EXPECT_EQ(GetLastError(), c.error); // success leaves the last error alone
        EXPECT_EQ(LocalFree(text), nullptr);
    }
}

TEST(FormatMessage, UnknownNumberFailsWithMessageNotFound) {
    // Pointing `text` at itself gives a non-null value, so the null check below shows the failure
    // reset it.
    LPWSTR text = reinterpret_cast<LPWSTR>(&text); // anything but null
    EXPECT_EQ(FormatMessageW(kAllocateFromSystem, nullptr, 0x800706BA, 0, reinterpret_cast<LPWSTR>(&text), 0,
                             nullptr),
              0u);
    EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
    EXPECT_EQ(text, nullptr);
}

TEST(FormatMessage, CallerBufferMustHoldTextAndTerminator) {
    WCHAR buffer[20];
    // "Access is denied.\r\n" is 19 characters.
    EXPECT_EQ(
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, buffer, 20, nullptr),
        19u);
    EXPECT_EQ(std::u16string(buffer), u"Access is denied.\r\n");
    EXPECT_EQ(
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, buffer, 19, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(FormatMessage, FillsInsertsFromTheArgumentArray) {
    const WCHAR number[] = u"6BA";
    const WCHAR file[] = u"System";
    // %1 takes `number` and %2 takes `file`, as the unfilled text in the next test shows.
    const DWORD_PTR arguments[] = {reinterpret_cast<DWORD_PTR>(number), reinterpret_cast<DWORD_PTR>(file)};
    LPWSTR text = nullptr;
    const DWORD length = FormatMessageW(kAllocateFromSystem, nullptr, ERROR_MR_MID_NOT_FOUND, 0,
                                        reinterpret_cast<LPWSTR>(&text), 0, arguments);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(
        std::u16string(text, length),
        u"The system cannot find message text for message number 0x6BA in the message file for System.\r\n");
    LocalFree(text);
}

TEST(FormatMessage, InsertsWithoutArgumentsFailUnlessIgnored) {
    LPWSTR text = nullptr;
    // This message has inserts, so without arguments and without IGNORE_INSERTS the call fails and
    // stores no text.
    EXPECT_EQ(FormatMessageW(kAllocateFromSystem, nullptr, ERROR_MR_MID_NOT_FOUND, 0,
                             reinterpret_cast<LPWSTR>(&text), 0, nullptr),
              0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(text, nullptr);

    const DWORD length =
        FormatMessageW(kAllocateFromSystem | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_MR_MID_NOT_FOUND,
                       0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text, length),
              u"The system cannot find message text for message number 0x%1 in the message file for %2.\r\n");
    LocalFree(text);
}

TEST(FormatMessage, RefusesFlagsItDoesNotServe) {
    WCHAR buffer[64];
    const DWORD fromString = FORMAT_MESSAGE_FROM_STRING;
    EXPECT_EQ(FormatMessageW(fromString, u"text", 0, 0, buffer, 64, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    const DWORD_PTR arguments[] = {0};
    // An argument array without FORMAT_MESSAGE_ARGUMENT_ARRAY is refused.
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 5, 0, buffer, 64, arguments), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(FormatMessage, EveryTableTextIsASentenceOfPrintableAscii) {
    for (const TableText& entry : kTableTexts) {
        // Every character must lie in 0x20..0x7E, so the table holds no line breaks; the CR LF
        // seen above is added by FormatMessageW.
        for (const char* c = entry.text; *c != 0; ++c) {
            // On a signed char, bytes from 0x80 are negative and fail the first bound.
            EXPECT_TRUE(*c >= 0x20 && *c < 0x7F) << entry.name;
        }
        EXPECT_NE(std::string(entry.text).size(), 0u) << entry.name;
    }
}

} // namespace
