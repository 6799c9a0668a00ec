/*
 * Builds a ResultRecord in a caller's fixed buffer. Each item is written past the committed
 * length, m_length, up to m_pending; EndItem then either commits it or zeroes it again and marks
 * the record dropped. Every character goes through PutRaw, which enforces the capacity, the NUL
 * place and the room kept for a closing item. The typed Put overloads only format their value and
 * send its characters there, with text pieces passing through the separator and NUL substitution.
 */
#include "agent/record/ResultRecordWriter.h"

#include "platform/text/WideFormat.h"
#include "platform/text/WideString.h"

#include <algorithm>

namespace resultrecord {

namespace {

constexpr WCHAR kSeparatorInValue = u'\u00A6';
constexpr WCHAR kBlank = u' ';

WCHAR ValueCharacter(WCHAR c) {
    if (c == kSeparator) {
        return kSeparatorInValue;
    }
    return c == 0 ? kBlank : c;
}

WCHAR RevisionCharacter(CHAR c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0) {
        return kBlank;
    }
    return byte >= 0x20 && byte < 0x7F ? ValueCharacter(static_cast<WCHAR>(byte)) : u'?';
}

} // namespace

ResultRecordWriter::ResultRecordWriter(WCHAR* buffer, std::size_t capacity)
    : m_buffer(buffer), m_capacity(buffer == nullptr ? 0 : capacity) {
    if (m_capacity == 0) {
        return;
    }
    // When there is no NUL within the capacity, the last character is given up to the terminator.
    m_length = platform::BoundedLength(m_buffer, m_capacity);
    if (m_length == m_capacity) {
        --m_length;
    }
    std::fill(m_buffer + m_length, m_buffer + m_capacity, WCHAR{0});
}

void ResultRecordWriter::Clear() {
    std::fill(m_buffer, m_buffer + m_length, WCHAR{0});
    m_length = 0;
    m_dropped = false;
}

bool ResultRecordWriter::BeginItem(std::u16string_view token) {
    m_pending = m_length;
    // An empty token fails the item, and once an item has been dropped only the closing item may
    // still write.
    m_fits = (m_closing || !m_dropped) && !token.empty();
    for (WCHAR c : token) {
        PutRaw(c);
    }
    if (!m_fits) {
        return EndItem();
    }
    return true;
}

bool ResultRecordWriter::EndItem() {
    if (m_fits) {
        m_length = m_pending;
    } else {
        // Take back what the item had written; the characters after the record stay NUL.
        std::fill(m_buffer + m_length, m_buffer + m_pending, WCHAR{0});
        m_dropped = true;
    }
    return m_fits;
}

void ResultRecordWriter::PutRaw(WCHAR c) {
    // One place is always kept for the terminating NUL, and the room kept for a closing item
    // for that item.
    const std::size_t kept = m_closing ? 0 : m_kept;
    // With capacity 10 and 3 places kept, indices 0 to 5 can be written, 6 to 8 stay free for the
    // closing item and 9 holds the NUL.
    if (!m_fits || m_pending + 1 + kept >= m_capacity) {
        m_fits = false;
        return;
    }
    m_buffer[m_pending++] = c;
}

void ResultRecordWriter::Put(std::u16string_view text) {
    for (WCHAR c : text) {
        PutRaw(ValueCharacter(c));
    }
}

void ResultRecordWriter::Put(DriveLetter drive) {
    WCHAR text[4];
    const int length = platform::FormatText(text, std::size(text), u"%c:", drive.letter);
    PutFormatted(text, length);
}

void ResultRecordWriter::Put(Version version) {
    WCHAR text[32];
    const int length = platform::FormatText(text, std::size(text), u"%d.%d", version.major, version.minor);
    PutFormatted(text, length);
}

void ResultRecordWriter::Put(const FirmwareRevision& revision) {
    for (CHAR c : revision.field) {
        PutRaw(RevisionCharacter(c));
    }
}

void ResultRecordWriter::PutNumber(long long number) {
    WCHAR digits[24];
    const int length = platform::FormatText(digits, std::size(digits), u"%d", number);
    PutFormatted(digits, length);
}

void ResultRecordWriter::PutFormatted(const WCHAR* text, int length) {
    // A failed format fails the whole item, so EndItem rolls it back.
    if (length < 0) {
        m_fits = false;
        return;
    }
    Put(std::u16string_view(text, static_cast<std::size_t>(length)));
}

} // namespace resultrecord
