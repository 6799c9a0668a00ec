/*
 * Maps between the status words stored in a document's lines and the report's image codes.
 * StatusCode finds a word among nine localized texts. StatusWordOfImage turns an image back into
 * the word the printed report shows.
 */
#include "console/report/ReportImages.h"

#include "console/text/ConsoleText.h"
#include "resources/console/StringIds.h"

#include <array>
#include <utility>

namespace console::report {

int StatusCode(std::u16string_view word) {
    // Each group word maps to its lamp plus 10, so callers tell a group by a code of 13 or more;
    // for example "AFAIL" gives 3 + 10 = 13. The first matching text in table order wins.
    static const std::array<std::pair<UINT, int>, 9> kCodes{{
        {console_strings::kPass, kImageGreenLamp},
        {console_strings::kFail, kImageRedLamp},
        {console_strings::kWarn, kImageYellowLamp},
        {console_strings::kMessagePass, kImageInfoMessage},
        {console_strings::kMessageFail, kImageFailMessage},
        {console_strings::kMessageWarn, kImageWarnMessage},
        {console_strings::kGroupPass, kImageGreenLamp + 10},
        {console_strings::kGroupFail, kImageRedLamp + 10},
        {console_strings::kGroupWarn, kImageYellowLamp + 10},
    }};
    for (const auto& [id, code] : kCodes) {
        if (word == ConsoleText(id)) {
            return code;
        }
    }
    // An unknown word, an empty one included, falls back to the information image. No word is ever
    // rejected.
    return kImageInfoMessage;
}

std::u16string StatusWordOfImage(int image) {
    switch (image) {
    case kImageRedLamp:
    case kImageFailMessage:
        return ConsoleText(console_strings::kFail);
    case kImageGreenLamp:
        return ConsoleText(console_strings::kPass);
    case kImageYellowLamp:
    case kImageWarnMessage:
        return ConsoleText(console_strings::kWarn);
    case kImageInfoMessage:
        return ConsoleText(console_strings::kFourSpaces);
    default:
        return {};
    }
}

} // namespace console::report
