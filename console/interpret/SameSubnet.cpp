/*
 * Decides whether two dotted IPv4 addresses share a subnet under a dotted mask by comparing each
 * masked octet. Any of the three that fails to parse strictly gives false.
 */
#include "console/interpret/SameSubnet.h"

#include <array>
#include <cstdint>
#include <optional>

namespace console::interpret {
namespace {

std::optional<std::array<std::uint8_t, 4>> ParseDotted(std::u16string_view text) {
    std::array<std::uint8_t, 4> parts{};
    std::size_t position = 0;
    for (std::size_t part = 0; part < parts.size(); ++part) {
        if (part > 0) {
            if (position >= text.size() || text[position] != u'.') {
                return std::nullopt;
            }
            ++position;
        }
        unsigned value = 0;
        std::size_t digits = 0;
        // Each part takes one to three digits and a value up to 255. Leading zeros are accepted,
        // so "010" is 10. A fourth digit fails the next dot check, and text left after the fourth
        // part rejects the whole string.
        while (position < text.size() && text[position] >= u'0' && text[position] <= u'9' && digits < 3) {
            value = value * 10 + static_cast<unsigned>(text[position] - u'0');
            ++position;
            ++digits;
        }
        if (digits == 0 || value > 255) {
            return std::nullopt;
        }
        parts[part] = static_cast<std::uint8_t>(value);
    }
    if (position != text.size()) {
        return std::nullopt;
    }
    return parts;
}

} // namespace

bool SameSubnet(std::u16string_view x, std::u16string_view y, std::u16string_view mask) {
    const auto a = ParseDotted(x);
    const auto b = ParseDotted(y);
    const auto m = ParseDotted(mask);
    if (!a || !b || !m) {
        return false;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        if (((*a)[i] & (*m)[i]) != ((*b)[i] & (*m)[i])) {
            return false;
        }
    }
    return true;
}

} // namespace console::interpret
