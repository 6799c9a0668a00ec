/*
 * Turns an INF script's bytes into sections of parsed lines and answers lookups on them. Load
 * resolves an NT path to a local file, refuses UNC paths, missing files and files over 4 MiB, and
 * passes the bytes to Parse. Parse decodes them to UTF-16 and walks them line by line. It drops
 * comments outside quotes, opens or rejoins a section at each bracketed header, and appends every
 * other non-blank line to the current section, split into key, value and fields by the quote-aware
 * helpers. Find and ProfileString then search sections and keys through
 * platform::EqualsIgnoreCase.
 */
#include "setup/inf/InfFile.h"

#include "platform/files/NtPath.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/Utf16.h"
#include "platform/win32/WinError.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace inf {
namespace {

// Scripts are small; anything larger is not one.
constexpr std::size_t kMaxScriptBytes = 4 * 1024 * 1024;

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

// Strips only spaces and tabs, so a carriage return stays; Parse removes a line's final '\r'
// before trimming.
std::u16string_view Trim(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string LineProblem(unsigned line, const std::string& what) {
    return "line " + std::to_string(line) + ": " + what;
}

// The line up to a comment, or nullopt for an unclosed quote.
std::optional<std::u16string_view> WithoutComment(std::u16string_view line) {
    // Each quote flips the state, so a doubled quote inside a quoted field flips twice and the
    // field stays quoted: for k = "a;b" ; note the first ';' is kept and the second starts the
    // comment.
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == u'"') {
            quoted = !quoted;
        } else if (line[i] == u';' && !quoted) {
            return line.substr(0, i);
        }
    }
    if (quoted) {
        return std::nullopt;
    }
    return line;
}

// Position of the first `separator` outside double quotes, or npos.
std::size_t FindOutsideQuotes(std::u16string_view text, char16_t separator, std::size_t from = 0) {
    bool quoted = false;
    // Scanning from `from` treats that position as outside quotes, which holds in SplitFields
    // because it resumes just after a comma found outside them.
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == u'"') {
            quoted = !quoted;
        } else if (text[i] == separator && !quoted) {
            return i;
        }
    }
    return std::u16string_view::npos;
}

// A trimmed field without its quotes; "" inside quotes is one quote.
std::u16string Unquote(std::u16string_view field) {
    field = Trim(field);
    std::u16string out;
    bool quoted = false;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == u'"') {
            // Tracing "say ""hi""" gives say "hi": the first quote opens, each doubled pair adds
            // one quote, and the last one closes.
            if (quoted && i + 1 < field.size() && field[i + 1] == u'"') {
                out += u'"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else {
            out += field[i];
        }
    }
    return out;
}

std::vector<std::u16string> SplitFields(std::u16string_view value) {
    std::vector<std::u16string> fields;
    // An empty value gives no fields, "a,,b" gives three with an empty middle one, and "a," gives
    // two with an empty last one.
    if (value.empty()) {
        return fields;
    }
    std::size_t start = 0;
    while (true) {
        std::size_t comma = FindOutsideQuotes(value, u',', start);
        fields.push_back(
            Unquote(value.substr(start, comma == std::u16string_view::npos ? value.npos : comma - start)));
        if (comma == std::u16string_view::npos) {
            return fields;
        }
        start = comma + 1;
    }
}

// The file's bytes as UTF-16: UTF-16LE after its byte-order mark, else UTF-8.
std::optional<std::u16string> DecodeText(std::string_view bytes) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        // An odd byte count cannot be whole 16-bit units, so the text is rejected.
        if (bytes.size() % 2 != 0) {
            return std::nullopt;
        }
        std::u16string text;
        // Starts after the two mark bytes and builds each unit low byte first.
        for (std::size_t i = 2; i < bytes.size(); i += 2) {
            text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8));
        }
        return text;
    }
    // A UTF-8 byte-order mark is dropped, so it never reaches the first line.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
    }
    return platform::Utf8ToUtf16(bytes);
}

} // namespace

DWORD InfFile::Load(std::u16string_view path, InfFile& out, std::string& problem) {
    platform::NtPathParts parts;
    std::filesystem::path file;
    DWORD status = platform::DriveMap::ForThisProcess().ResolveLocal(path, parts, file);
    // An unknown drive letter is reported like a missing folder.
    if (status == ERROR_INVALID_DRIVE) {
        return ERROR_PATH_NOT_FOUND;
    }
    if (status != ERROR_SUCCESS) {
        return status;
    }
    if (parts.kind == platform::NtPathParts::Kind::Unc) {
        return ERROR_NOT_SUPPORTED;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        // For C:\disk\setup.inf, an existing C:\disk gives ERROR_FILE_NOT_FOUND and a missing one
        // gives ERROR_PATH_NOT_FOUND.
        return std::filesystem::is_directory(file.parent_path(), error) ? ERROR_FILE_NOT_FOUND
                                                                        : ERROR_PATH_NOT_FOUND;
    }
    if (std::filesystem::file_size(file, error) > kMaxScriptBytes) {
        problem = "larger than " + std::to_string(kMaxScriptBytes) + " bytes";
        return ERROR_BAD_FORMAT;
    }
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An open that failed leaves the stream failed without end of file, which becomes
    // ERROR_READ_FAULT.
    if (!in && !in.eof()) {
        return ERROR_READ_FAULT;
    }
    return Parse(bytes, out, problem);
}

DWORD InfFile::Parse(std::string_view bytes, InfFile& out, std::string& problem) {
    // Clears first so reused objects start empty; on failure `out` keeps the sections read up to
    // the bad line.
    out.m_sections.clear();
    std::optional<std::u16string> text = DecodeText(bytes);
    if (!text) {
        problem = "not UTF-8 or UTF-16LE text";
        return ERROR_BAD_FORMAT;
    }
    InfSection* current = nullptr;
    std::size_t start = 0;
    // `number` counts every line, blank and comment lines included, so messages match the file.
    // For "a\nb" the second line ends at npos, `start` becomes 4, which exceeds the size 3, and
    // the loop stops. A text ending in "\n" yields one last empty line, which is skipped.
    for (unsigned number = 1; start <= text->size(); ++number) {
        std::size_t end = text->find(u'\n', start);
        std::u16string_view raw =
            std::u16string_view(*text).substr(start, end == std::u16string::npos ? text->npos : end - start);
        start = end == std::u16string::npos ? text->size() + 1 : end + 1;
        if (!raw.empty() && raw.back() == u'\r') {
            raw.remove_suffix(1);
        }
        std::optional<std::u16string_view> content = WithoutComment(raw);
        if (!content) {
            problem = LineProblem(number, "a double quote is not closed");
            return ERROR_BAD_FORMAT;
        }
        std::u16string_view line = Trim(*content);
        if (line.empty()) {
            continue;
        }
        if (line.front() == u'[') {
            std::size_t close = line.find(u']');
            // "[Strings] x" and "[Strings" are rejected; a comment after the header was already
            // removed.
            if (close == std::u16string_view::npos || !Trim(line.substr(close + 1)).empty()) {
                problem = LineProblem(number, "a section name must be closed by ']' and stand alone");
                return ERROR_BAD_FORMAT;
            }
            std::u16string name(Trim(line.substr(1, close - 1)));
            current = nullptr;
            // A header whose name matches an earlier one ignoring case reopens that section, so
            // its lines are joined.
            for (InfSection& section : out.m_sections) {
                if (platform::EqualsIgnoreCase(section.name, name)) {
                    current = &section;
                }
            }
            if (current == nullptr) {
                current = &out.m_sections.emplace_back(InfSection{name, {}});
            }
            continue;
        }
        if (current == nullptr) {
            problem = LineProblem(number, "a line before the first section");
            return ERROR_BAD_FORMAT;
        }
        InfLine entry;
        entry.lineNumber = number;
        // For "A b" = "x, y" the key is A b, the value keeps its quotes as "x, y", and the fields
        // are the single x, y.
        std::size_t equals = FindOutsideQuotes(line, u'=');
        if (equals != std::u16string_view::npos) {
            entry.key = Unquote(line.substr(0, equals));
            entry.value = Trim(line.substr(equals + 1));
        } else {
            // Without '=' the whole trimmed line is the value and there is no key.
            entry.value = line;
        }
        entry.fields = SplitFields(entry.value);
        current->lines.push_back(std::move(entry));
    }
    return ERROR_SUCCESS;
}

// The first match is returned; Parse never stores two sections whose names match.
const InfSection* InfFile::Find(std::u16string_view section) const {
    for (const InfSection& candidate : m_sections) {
        if (platform::EqualsIgnoreCase(candidate.name, section)) {
            return &candidate;
        }
    }
    return nullptr;
}

std::optional<std::u16string> InfFile::ProfileString(std::u16string_view section,
                                                     std::u16string_view key) const {
    const InfSection* found = Find(section);
    if (found == nullptr) {
        return std::nullopt;
    }
    // If a key repeats within a section, the first line with it wins.
    for (const InfLine& line : found->lines) {
        if (line.key && platform::EqualsIgnoreCase(*line.key, key)) {
            std::u16string_view value = line.value;
            // Only the enclosing pair is removed: "a""b" gives a""b, and a lone quote stays as it
            // is.
            if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"') {
                value = value.substr(1, value.size() - 2);
            }
            return std::u16string(value);
        }
    }
    return std::nullopt;
}

} // namespace inf
