/*
 * Trims blanks and tabs from both ends, then leading backslashes, so "  \\NODE1 " becomes "NODE1";
 * a name of blanks only gives an empty string.
 */
#include "console/run/ComputerName.h"

namespace console::run {

std::u16string BareComputerName(std::u16string_view typed) {
    constexpr std::u16string_view kBlanks = u" \t";
    const std::size_t first = typed.find_first_not_of(kBlanks);
    if (first == std::u16string_view::npos) {
        return {};
    }
    typed = typed.substr(first, typed.find_last_not_of(kBlanks) - first + 1);
    // When only backslashes are left, find_first_not_of gives npos and min clamps it to the size,
    // so the result is empty.
    typed.remove_prefix(std::min(typed.find_first_not_of(u'\\'), typed.size()));
    return std::u16string(typed);
}

} // namespace console::run
