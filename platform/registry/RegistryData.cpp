/*
 * Encodes strings, string lists and numbers into registry value bytes and decodes a string list
 * back. It works byte by byte, so the result is little-endian whatever the host order.
 */
#include "platform/registry/RegistryData.h"

namespace platform {

std::vector<std::uint8_t> StringData(std::u16string_view text) {
    std::vector<std::uint8_t> data;
    // Two bytes per UTF-16 unit plus two for the closing NUL: u"A" becomes 41 00 00 00.
    data.reserve((text.size() + 1) * 2);
    for (char16_t c : text) {
        data.push_back(static_cast<std::uint8_t>(c & 0xFF));
        data.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    data.push_back(0);
    data.push_back(0);
    return data;
}

std::vector<std::uint8_t> MultiStringData(const std::vector<std::u16string>& strings) {
    std::vector<std::uint8_t> data;
    for (const std::u16string& text : strings) {
        std::vector<std::uint8_t> one = StringData(text);
        data.insert(data.end(), one.begin(), one.end());
    }
    // One more NUL pair ends the list: {"A","B"} becomes 41 00 00 00 42 00 00 00 00 00.
    data.push_back(0);
    data.push_back(0);
    return data;
}

std::vector<std::uint8_t> DwordData(DWORD number) {
    // Lowest byte first: 0x12345678 becomes 78 56 34 12.
    return {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
            static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)};
}

std::vector<std::u16string> MultiStrings(std::span<const std::uint8_t> data) {
    std::vector<std::u16string> strings;
    std::u16string current;
    // Stepping only while two bytes remain drops an odd trailing byte.
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (c != 0) {
            current.push_back(c);
        } else if (current.empty()) {
            break; // the empty string closes the list
        } else {
            strings.push_back(std::move(current));
            current.clear();
        }
    }
    // A last string with no closing NUL is still kept.
    if (!current.empty()) {
        strings.push_back(std::move(current));
    }
    return strings;
}

} // namespace platform
