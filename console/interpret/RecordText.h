#pragma once
// An agent's ResultRecord text as the console reads it: in a buffer of the capacity the agent
// was given, searched for token keys (presence, value, count).
#include "platform/win32/WinTypes.h"

#include <string>
#include <string_view>

namespace console::interpret {

class RecordText {
public:
    // The text as returned, cut to `capacity` characters and padded with NULs to it.
    RecordText(const std::u16string& text, LONG capacity);

    bool Has(std::u16string_view key);
    // One blank and the value after the key's first occurrence; empty when the key is absent.
    std::u16string Value(std::u16string_view key);
    // The count written after the key, bounded by `limit`.
    int Count(std::u16string_view key, int limit);

private:
    std::u16string m_buffer;
};

} // namespace console::interpret
