/*
 * Answers FormatMessageW from a table of message numbers and texts, built by expanding each
 * TARN_ERROR entry of ErrorTable.inc into a {number, text} pair. A call checks its flags, finds
 * the stored text, and then either appends CR LF to it (FORMAT_MESSAGE_IGNORE_INSERTS) or replaces
 * its inserts and escapes through ExpandInserts and ExpandInsert. The result goes into the
 * caller's buffer or into a LocalAlloc'd block. Every failure passes through FailClearingBuffer,
 * which sets the last error and returns 0. Success never touches the last error.
 */
#include "platform/win32/FormatMessage.h"

#include "platform/text/WideFormat.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace {

struct SystemMessage {
    DWORD number;
    const char* text;
};

// Entries keep the order of ErrorTable.inc; if a number appears twice, SystemText finds only its
// first text.
constexpr SystemMessage kSystemMessages[] = {
#define TARN_ERROR(name, number, text) {number, text},
#include "platform/win32/ErrorTable.inc"
#undef TARN_ERROR
};

// Any bit outside these four, FORMAT_MESSAGE_FROM_STRING among them, makes the call fail with
// ERROR_INVALID_PARAMETER.
constexpr DWORD kSupportedFlags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
                                  FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY;

// Linear search of the table; an unknown number gives nullopt, which FormatMessageW turns into
// ERROR_MR_MID_NOT_FOUND.
std::optional<std::u16string> SystemText(DWORD messageId) {
    for (const SystemMessage& message : kSystemMessages) {
        if (message.number == messageId) {
            // The table is ASCII; every character widens to itself.
            const std::string_view text(message.text);
            return std::u16string(text.begin(), text.end());
        }
    }
    return std::nullopt;
}

// One insert %n[!fmt!] starting at text[pos] (the first digit); pos moves past it.
std::optional<std::u16string> ExpandInsert(std::u16string_view text, std::size_t& pos,
                                           const DWORD_PTR* arguments) {
    // The caller has already checked that the first digit is 1 to 9. At most one more digit is
    // taken, so the number is 1 to 99: "%12" is insert 12, and "%123" is insert 12 followed by the
    // text "3".
    std::size_t number = text[pos++] - u'0';
    if (pos < text.size() && platform::format_detail::IsDigit(text[pos])) {
        number = number * 10 + (text[pos++] - u'0');
    }
    std::u16string conversion = u"%s";
    if (pos < text.size() && text[pos] == u'!') {
        // An opening '!' without a closing one makes the whole message fail instead of being
        // printed as text.
        const std::size_t close = text.find(u'!', pos + 1);
        if (close == std::u16string_view::npos) {
            return std::nullopt;
        }
        // "%2!d!" becomes the conversion "%d", which is parsed below exactly as it would be in a
        // format string.
        conversion = u"%";
        conversion.append(text.substr(pos + 1, close - pos - 1));
        pos = close + 1;
    }
    std::size_t parsed = 0;
    platform::format_detail::Directive directive;
    // The conversion must parse as one complete directive that consumes an argument. Text left
    // over after the directive, or "%%", rejects the insert, as does a missing argument array.
    if (arguments == nullptr || !platform::format_detail::ParseDirective(conversion, parsed, directive) ||
        parsed != conversion.size() || directive.conversion == u'%') {
        return std::nullopt;
    }
    // Inserts count from 1: %1 reads arguments[0] and %99 reads arguments[98].
    const DWORD_PTR value = arguments[number - 1];
    platform::format_detail::FormatArg arg;
    // Only an s conversion treats the value as a WCHAR string pointer; every other conversion
    // formats it as an integer.
    if (directive.conversion == u's') {
        arg = platform::format_detail::MakeArg(reinterpret_cast<const WCHAR*>(value));
    } else {
        arg = platform::format_detail::MakeArg(value);
    }
    return platform::format_detail::FormatToString(conversion, std::span(&arg, 1));
}

// The message with its inserts and escapes replaced; none when an insert cannot be filled.
std::optional<std::u16string> ExpandInserts(std::u16string_view text, const DWORD_PTR* arguments) {
    std::u16string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char16_t c = text[pos++];
        // A '%' at the very end of the text has nothing to escape, so it is kept as a literal
        // character.
        if (c != u'%' || pos == text.size()) {
            out.push_back(c);
            continue;
        }
        const char16_t escape = text[pos];
        // %0 ends the message there and returns without the CR LF that a normal end appends below.
        if (escape == u'0') {
            return out;
        }
        if (escape >= u'1' && escape <= u'9') {
            // pos still points at the first digit; ExpandInsert moves it past the digits and any
            // !fmt! part.
            const std::optional<std::u16string> insert = ExpandInsert(text, pos, arguments);
            if (!insert) {
                return std::nullopt;
            }
            out.append(*insert);
            continue;
        }
        // Steps past the escape character. The digit branch above does not reach this line,
        // because ExpandInsert does its own stepping.
        ++pos;
        switch (escape) {
        case u'n':
            out.append(u"\r\n");
            break;
        case u'r':
            out.push_back(u'\r');
            break;
        case u't':
            out.push_back(u'\t');
            break;
        default: // %%, %space, %., %! and any other character stand for themselves
            out.push_back(escape);
            break;
        }
    }
    // Gives an expanded text the same CR LF ending as the IGNORE_INSERTS form.
    out.append(u"\r\n");
    return out;
}

// Fails as FormatMessageW fails: an allocated buffer's out pointer is left null.
DWORD FailClearingBuffer(DWORD flags, LPWSTR buffer, DWORD error) {
    // In the allocate form, `buffer` holds the caller's LPWSTR*, so a failure writes null there
    // rather than leaving it unset.
    if ((flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) != 0 && buffer != nullptr) {
        *reinterpret_cast<LPWSTR*>(buffer) = nullptr;
    }
    return platform::Fail(error, 0);
}

} // namespace

DWORD FormatMessageW(DWORD flags, LPCVOID /*source*/, DWORD messageId, DWORD /*languageId*/, LPWSTR buffer,
                     DWORD size, const DWORD_PTR* arguments) {
    // Rejects a missing buffer, a call without FROM_SYSTEM, unknown flags, and arguments passed
    // without ARGUMENT_ARRAY. These checks come before the lookup, so a bad call fails the same
    // way for every message number.
    if ((flags & ~kSupportedFlags) != 0 || (flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || buffer == nullptr ||
        (arguments != nullptr && (flags & FORMAT_MESSAGE_ARGUMENT_ARRAY) == 0)) {
        return FailClearingBuffer(flags, buffer, ERROR_INVALID_PARAMETER);
    }
    const std::optional<std::u16string> stored = SystemText(messageId);
    if (!stored) {
        return FailClearingBuffer(flags, buffer, ERROR_MR_MID_NOT_FOUND);
    }
    // With IGNORE_INSERTS, "%1" stays in the copied text as written.
    const std::optional<std::u16string> text =
        (flags & FORMAT_MESSAGE_IGNORE_INSERTS) != 0 ? *stored + u"\r\n" : ExpandInserts(*stored, arguments);
    if (!text) {
        return FailClearingBuffer(flags, buffer, ERROR_INVALID_PARAMETER);
    }
    // Counts the terminating NUL; the return value below does not.
    const std::size_t needed = text->size() + 1;
    LPWSTR target = buffer;
    if ((flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) != 0) {
        // The block is never smaller than `size`. A 23-character text needs 24: with size 0 that
        // gives 24 characters, and with size 64 it gives 64.
        const std::size_t characters = std::max<std::size_t>(needed, size);
        target = static_cast<LPWSTR>(LocalAlloc(LMEM_FIXED, characters * sizeof(WCHAR)));
        if (target == nullptr) {
            return FailClearingBuffer(flags, buffer, ERROR_NOT_ENOUGH_MEMORY);
        }
        *reinterpret_cast<LPWSTR*>(buffer) = target;
    } else if (size < needed) {
        // A caller-owned buffer must hold the text and its NUL. A 23-character text needs a size
        // of at least 24, and nothing is written when the buffer is smaller.
        return FailClearingBuffer(flags, buffer, ERROR_INSUFFICIENT_BUFFER);
    }
    text->copy(target, text->size());
    target[text->size()] = 0;
    return static_cast<DWORD>(text->size());
}
