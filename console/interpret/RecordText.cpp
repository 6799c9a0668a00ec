/*
 * Wraps an agent's record text in a fixed-capacity buffer and answers key lookups through the
 * resultrecord reader over the whole buffer, padding included.
 */
#include "console/interpret/RecordText.h"

#include "agent/include/ResultRecordReader.h"

#include <algorithm>

namespace console::interpret {

// A negative capacity counts as zero. With capacity 4, "abcdef" becomes "abcd", and "ab" becomes
// "ab" followed by two NULs.
RecordText::RecordText(const std::u16string& text, LONG capacity)
    : m_buffer(text.substr(0, static_cast<std::size_t>(std::max<LONG>(capacity, 0)))) {
    m_buffer.resize(static_cast<std::size_t>(std::max<LONG>(capacity, 0)), u'\0');
}

bool RecordText::Has(std::u16string_view key) {
    return resultrecord::ContainsKey(m_buffer.data(), m_buffer.size(), key);
}

std::u16string RecordText::Value(std::u16string_view key) {
    return resultrecord::ExtractTokenValue(m_buffer.data(), m_buffer.size(), key);
}

int RecordText::Count(std::u16string_view key, int limit) {
    // The read count is capped at `limit`, so 40 with a limit of 32 gives 32.
    return std::min(resultrecord::ReadCount(m_buffer.data(), m_buffer.size(), key), limit);
}

} // namespace console::interpret
