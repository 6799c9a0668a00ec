// The texts the system software and network probes build: the platform prefix of the version
// text, the bounds of the product-suite comparison, and the line-by-line phrase search that
// turns carriage returns into NULs.
#include "agent/probes/network/PhraseSearch.h"
#include "agent/probes/system/OsVersionText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace agent::probes;
using namespace std::string_literals;

// Each case sets major 3, minor 10 and build 511, which give "3.10" and "(Build 511:"; the
// service-pack text is empty because info{} zeroes szCSDVersion, so ")" follows the colon at once.
// Platform id 7 matches none of the three known platforms, so it gets the error prefix and loses
// the word "Version".
TEST(OsVersionText, StartsWithThePrefixOfThePlatform) {
    struct Case {
        DWORD platformId;
        std::u16string text;
    };
    const Case cases[] = {
        {VER_PLATFORM_WIN32s, u"Windows 3.1, Version 3.10, (Build 511:)"},
        {VER_PLATFORM_WIN32_WINDOWS, u"Windows 95, Version 3.10, (Build 511:)"},
        {VER_PLATFORM_WIN32_NT, u"Windows NT, Version 3.10, (Build 511:)"},
        {7, u"ERROR: Unknown OS 3.10, (Build 511:)"},
    };
    for (const Case& c : cases) {
        OSVERSIONINFOW info{};
        info.dwOSVersionInfoSize = sizeof(info);
        info.dwMajorVersion = 3;
        info.dwMinorVersion = 10;
        info.dwBuildNumber = 511;
        info.dwPlatformId = c.platformId;
        EXPECT_EQ(OsVersionText(info), c.text) << c.platformId;
    }
}

TEST(OsVersionText, CutsAServicePackThatFillsItsWholeFieldToTheVersionField) {
    OSVERSIONINFOW info{};
    // 4294967295 has all 32 bits set, so a signed conversion prints it as -1.
    info.dwMajorVersion = 4294967295u; // %d: -1
    info.dwBuildNumber = 1381;
    info.dwPlatformId = VER_PLATFORM_WIN32_NT;
    // The expected field is 18 characters of "-1.0, (Build 1381:", then 36 x's, then ")", which
    // makes 55. The last check ties that total to kVersionFieldChars, so the unterminated service
    // pack is cut to fit the field.
    std::fill(std::begin(info.szCSDVersion), std::end(info.szCSDVersion), u'x'); // no NUL at all
    const std::u16string text = OsVersionText(info);
    const std::u16string field = u"-1.0, (Build 1381:" + std::u16string(36, u'x') + u")";
    EXPECT_EQ(text, u"Windows NT, Version " + field);
    EXPECT_EQ(field.size(), kVersionFieldChars);
}

TEST(ProductSuite, IsEnterpriseOnlyWhenItsFirstStringIsExactlyEnterprise) {
    struct Case {
        const char* name;
        std::u16string value;
        bool enterprise;
    };
    // The s suffix keeps the embedded NULs in each string's size. Sizes are passed in bytes: "cut
    // short" passes 9 characters as 18 bytes. "ending with the data" has no NUL, so the comparison
    // has to stop at the byte count.
    const Case cases[] = {
        {"with its NULs", u"Enterprise\0\0"s, true},
        {"ending with the data", u"Enterprise"s, true},
        {"followed by another", u"Enterprise\0Terminal Server\0\0"s, true},
        {"longer word", u"EnterpriseX\0\0"s, false},
        {"cut short", u"Enterpris"s, false},
        {"second", u"X\0Enterprise\0\0"s, false},
        {"empty", u""s, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsEnterpriseSuite(reinterpret_cast<const BYTE*>(c.value.data()),
                                    static_cast<DWORD>(c.value.size() * sizeof(WCHAR))),
                  c.enterprise)
            << c.name;
    }
}

TEST(PhraseSearch, FindsThePhraseWithinOneLineAndLeavesNulsForCarriageReturns) {
    struct Case {
        const char* name;
        std::u16string text;
        std::size_t length;
        bool found;
        std::u16string after;
    };
    // In "beyond the length", a length of 4 covers only "xx\rT", so the phrase after it is not
    // found. The carriage return inside that span still becomes a NUL, and the one after it is
    // never reached.
    const Case cases[] = {
        {"in the second line", u"a\r\nTCP/IP off\r\n"s, 15, true, u"a\0\nTCP/IP off\0\n"s},
        {"across a line end", u"TCP/\r\nIP off"s, 12, false, u"TCP/\0\nIP off"s},
        {"beyond the length", u"xx\rTCP/IP"s, 4, false, u"xx\0TCP/IP"s},
        {"no phrase anywhere", u"abc\r\n"s, 5, false, u"abc\0\n"s},
    };
    for (const Case& c : cases) {
        // The appended NUL puts a terminator past the counted length, and the expected text keeps
        // it, so the search must leave it alone.
        std::u16string text = c.text + u'\0';
        EXPECT_EQ(FindPhraseInLines(text.data(), c.length, u"TCP/IP"), c.found) << c.name;
        EXPECT_EQ(text, c.after + u'\0') << c.name;
    }
    std::u16string text = u"any\r\n";
    // The empty phrase is checked on its own, outside the table, because its expected result is
    // false even though the text has lines.
    EXPECT_FALSE(FindPhraseInLines(text.data(), text.size(), u"")) << "an empty phrase is never found";
}

} // namespace
