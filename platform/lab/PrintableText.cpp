/*
 * Checks lab texts that become bytes of simulated hardware, allowing only characters 0x20 through
 * 0x7E up to a set length.
 */
#include "platform/lab/PrintableText.h"

#include <algorithm>

namespace platform::lab {

bool IsPrintableAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

std::string OptionalPrintableText(TableReader& reader, std::string_view key, std::size_t maxLength,
                                  const std::string& fallback) {
    std::string text = reader.OptionalString(key).value_or(fallback);
    // The fallback passes through the same check, and the length counts bytes, so a maxLength of 8
    // refuses "ABCDEFGHI" with a LabFileError naming the key.
    if (text.size() > maxLength || !IsPrintableAscii(text)) {
        reader.FailAt(key, "expected at most " + std::to_string(maxLength) +
                               " printable ASCII characters, found \"" + text + "\"");
    }
    return text;
}

} // namespace platform::lab
