// Reading INF scripts: sections, keys, fields, quotes and comments, and the text that is no
// script.
#include "setup/inf/InfFile.h"

#include "platform/text/Utf16.h"
#include "platform/win32/WinError.h"

#include <gtest/gtest.h>

namespace {

using inf::InfFile;

// Parsing, lookup and field splitting are checked on one script that mixes a UTF-8 byte order
// mark, CRLF and bare LF line ends, a comment after a quoted value, doubled quotes inside quotes,
// and one section header written in two cases.
TEST(InfFile, ReadsSectionsKeysAndFields) {
    InfFile script;
    std::string problem;
    ASSERT_EQ(InfFile::Parse("\xEF\xBB\xBF; a comment\r\n"
                             "[Strings]\r\n"
                             "NAME = \"Veltra Tarn\"  ; the product\r\n"
                             "Quoted = \"a, b; \"\"c\"\"\"\r\n"
                             "[files]\n"
                             "  one , \"two words\" ,, 0 \n"
                             "[STRINGS]\n"
                             "desc=Plain text\n",
                             script, problem),
              ERROR_SUCCESS)
        << problem;
    ASSERT_EQ(script.Sections().size(), 2u); // [Strings] and [STRINGS] are one section
    // Section and key lookups ignore case, the surrounding quotes are taken off the value, and the
    // comment after it is dropped.
    EXPECT_EQ(script.ProfileString(u"strings", u"name"), u"Veltra Tarn");
    EXPECT_EQ(script.ProfileString(u"Strings", u"DESC"), u"Plain text");
    EXPECT_EQ(script.ProfileString(u"Strings", u"missing"), std::nullopt);
    EXPECT_EQ(script.ProfileString(u"Nowhere", u"NAME"), std::nullopt);
    const inf::InfSection* strings = script.Find(u"Strings");
    ASSERT_NE(strings, nullptr);
    // lines[1] is Quoted: the comma and semicolon inside the quotes stay in one field, and each
    // doubled quote becomes one quote.
    EXPECT_EQ(strings->lines[1].fields, std::vector<std::u16string>{u"a, b; \"c\""});
    const inf::InfSection* files = script.Find(u"FILES");
    ASSERT_NE(files, nullptr);
    ASSERT_EQ(files->lines.size(), 1u);
    EXPECT_FALSE(files->lines[0].key);
    // Fields are trimmed, the empty field between two commas stays as u"", and a line without '='
    // has no key.
    EXPECT_EQ(files->lines[0].fields, (std::vector<std::u16string>{u"one", u"two words", u"", u"0"}));
    EXPECT_EQ(files->lines[0].lineNumber, 6u);
}

TEST(InfFile, ReadsUtf16WithItsByteOrderMark) {
    std::u16string text = u"[Strings]\r\nNAME=\"セットアップ\"\r\n";
    std::string bytes = "\xFF\xFE";
    // Each UTF-16 unit goes out low byte first after the FF FE mark; for example u'[' (0x005B)
    // becomes 5B 00.
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    InfFile script;
    std::string problem;
    ASSERT_EQ(InfFile::Parse(bytes, script, problem), ERROR_SUCCESS) << problem;
    EXPECT_EQ(script.ProfileString(u"Strings", u"NAME"), u"セットアップ");
}

TEST(InfFile, RefusesTextThatIsNoScript) {
    struct Case {
        std::string text;
        const char* problem;
    };
    // The last case is the UTF-16LE mark followed by a single byte, an odd count that holds no
    // whole UTF-16 unit.
    const Case cases[] = {
        {"NAME=x\n", "line 1: a line before the first section"},
        {"[Strings]\nNAME=\"open\n", "line 2: a double quote is not closed"},
        {"[Strings\nNAME=x\n", "line 1: a section name must be closed"},
        {"[Strings] extra\n", "line 1: a section name must be closed"},
        {"[Strings]\nNAME=\xFF\xFE\xFD\n", "not UTF-8 or UTF-16LE text"},
        {std::string("\xFF\xFE[", 3), "not UTF-8 or UTF-16LE text"},
    };
    for (const Case& c : cases) {
        InfFile script;
        std::string problem;
        EXPECT_EQ(InfFile::Parse(c.text, script, problem), ERROR_BAD_FORMAT) << c.text;
        // rfind(prefix, 0) returns 0 only when the problem begins with the expected text, so the
        // "line N:" prefix must match exactly.
        EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
    }
}

} // namespace
