#pragma once
// Report lines as UTF-8 texts, so that expected lines read as plain strings in the tests.
#include "platform/text/Utf16.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace interpret_test {

using Lines = std::vector<std::string>;

inline Lines Utf8(const std::vector<std::u16string>& lines) {
    Lines out;
    for (const auto& line : lines) {
        out.push_back(platform::ToUtf8(line));
    }
    return out;
}

// The lines of the parts, one after the other.
inline Lines Join(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

} // namespace interpret_test
