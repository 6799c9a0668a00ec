/*
 * Copies and appends UTF-16 text into bounded WCHAR buffers and provides lstrlenW and lstrcmpiW.
 * CopyText empties the buffer and hands over to AppendText, which measures the existing text with
 * BoundedLength and cuts the source with FittingPrefix.
 */
#include "platform/text/WideString.h"

namespace platform {
namespace {

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

// The number of characters of `source` that fit before a NUL in `room` characters, pulled back
// by one when the cut would separate a surrogate pair.
std::size_t FittingPrefix(std::u16string_view source, std::size_t room) {
    if (source.size() <= room) {
        return source.size();
    }
    // With room 3 and the source "ab" followed by a surrogate pair, source[2] is the high half, so
    // only 2 characters are copied.
    if (room > 0 && IsHighSurrogate(source[room - 1])) {
        return room - 1;
    }
    return room;
}

} // namespace

std::size_t BoundedLength(const WCHAR* buffer, std::size_t capacity) {
    std::size_t length = 0;
    while (length < capacity && buffer[length] != 0) {
        ++length;
    }
    return length;
}

bool CopyText(LPWSTR buffer, std::size_t capacity, std::u16string_view source) {
    if (buffer == nullptr || capacity == 0) {
        return false;
    }
    buffer[0] = 0;
    return AppendText(buffer, capacity, source);
}

bool AppendText(LPWSTR buffer, std::size_t capacity, std::u16string_view source) {
    if (buffer == nullptr) {
        return false;
    }
    const std::size_t used = BoundedLength(buffer, capacity);
    if (used == capacity) {
        return false;
    }
    const std::size_t count = FittingPrefix(source, capacity - used - 1);
    source.copy(buffer + used, count);
    buffer[used + count] = 0;
    return count == source.size();
}

} // namespace platform

int lstrlenW(LPCWSTR text) {
    if (text == nullptr) {
        return 0;
    }
    return static_cast<int>(std::char_traits<char16_t>::length(text));
}

int lstrcmpiW(LPCWSTR first, LPCWSTR second) {
    if (first == nullptr || second == nullptr) {
        // Both null give 0, a null first gives -1 and a null second gives 1.
        return (first != nullptr) - (second != nullptr);
    }
    const auto fold = [](char16_t c) -> int { return (c >= u'A' && c <= u'Z') ? c - u'A' + u'a' : c; };
    for (;; ++first, ++second) {
        const int difference = fold(*first) - fold(*second);
        // Equal folded units mean both NULs together, so checking only first for the end is
        // enough; "Abc" against "abd" gives 'c' - 'd' = -1.
        if (difference != 0 || *first == 0) {
            return difference;
        }
    }
}
