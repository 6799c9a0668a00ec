#pragma once
// The pictures of the report's items, by their index in the console's icon list, and the code a
// status word of the stored lines stands for.
#include <string_view>

namespace console::report {

enum ReportImage : int {
    kImageRedLamp = 3,    // failed test or category
    kImageGreenLamp = 4,  // passed test or category
    kImageYellowLamp = 5, // warning
    kImageFailMessage = 6,
    kImageInfoMessage = 7, // information or pass message
    kImageWarnMessage = 8,
};

// The code of a status word: its image (3 to 8), or 13 to 15 for a group word ("AFAIL",
// "APASS", "AWARN": a group item whose image is the code less 10). Any other text is 7.
int StatusCode(std::u16string_view word);

// The status word the printed report shows for an item's image: "FAIL", "PASS", "WARN", four
// blanks for an information item, nothing for the document pictures 0 to 2.
std::u16string StatusWordOfImage(int image);

} // namespace console::report
