// The Unicode text test over captured tool output: UTF-16 text passes, single-byte text (ASCII
// or with bytes above 0x7F) and malformed lengths do not.
#include "platform/text/TextTests.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(IsTextUnicode, TellsUtf16FromSingleByteText) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string bytes;
        BOOL expected;
    };
    // FF FE passes as a byte order mark and FE FF does not. A length that is odd, one byte or zero
    // is refused. A text mostly in UTF-16 still passes despite a stray non-ASCII unit.
    const Case cases[] = {
        {"UTF-16 letters", "h\0i\0\r\0\n\0"s, TRUE},
        {"byte order mark", "\xFF\xFE\x41\x30"s, TRUE},
        {"reversed byte order mark", "\xFE\xFF\0h\0i"s, FALSE},
        {"ASCII text", "Pinging 10.0.0.1"s, FALSE},
        {"a byte above 0x7F", "caf\xE9\r\n"s, FALSE},
        {"odd length", "h\0i\0x"s, FALSE},
        {"one byte", "h"s, FALSE},
        {"empty", ""s, FALSE},
        {"mostly UTF-16", "a\0b\0\xE9\x03\0c"s, TRUE},
    };
    for (const Case& c : cases) {
        // With a null test mask only the overall verdict is returned.
        EXPECT_EQ(IsTextUnicode(c.bytes.data(), static_cast<INT>(c.bytes.size()), nullptr), c.expected)
            << c.name;
    }
}

TEST(IsTextUnicode, ReportsTheTestsThatHeldAmongThoseAskedFor) {
    const char wide[] = {'h', 0, 'i', 0};
    // On input `tests` names the tests to run; on output it keeps only those that held, so
    // SIGNATURE is cleared for text without a byte order mark.
    INT tests = IS_TEXT_UNICODE_ASCII16 | IS_TEXT_UNICODE_NULL_BYTES | IS_TEXT_UNICODE_SIGNATURE;
    EXPECT_TRUE(IsTextUnicode(wide, 4, &tests));
    EXPECT_EQ(tests, IS_TEXT_UNICODE_ASCII16 | IS_TEXT_UNICODE_NULL_BYTES);
}

} // namespace
