#pragma once
// An INF script as the installer and the INF engine read it: sections of lines, each line an
// optional key before "=" and comma-separated fields. Section and key names match ignoring the
// case of A to Z; ";" starts a comment outside double quotes; a field in double quotes keeps
// its blanks, commas and semicolons ("" inside stands for one quote). The file is UTF-8 (with
// or without a byte-order mark) or UTF-16LE with its byte-order mark.
#include "platform/win32/WinTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace inf {

struct InfLine {
    std::optional<std::u16string> key;  // unquoted; absent for a line without "="
    std::u16string value;               // the text after "=" (the whole line without one), trimmed
    std::vector<std::u16string> fields; // `value` split at commas, each trimmed and unquoted
    unsigned lineNumber = 0;
};

struct InfSection {
    std::u16string name;
    std::vector<InfLine> lines; // sections of the same name are joined, as the system does
};

class InfFile {
public:
    // Reads and parses the script at the NT path `path`. ERROR_FILE_NOT_FOUND /
    // ERROR_PATH_NOT_FOUND when it is not there, ERROR_BAD_FORMAT with `problem` ("line N: ...")
    // for text that is not a script (a line outside any section, an unclosed quote or section
    // name, bytes that are not text).
    static DWORD Load(std::u16string_view path, InfFile& out, std::string& problem);
    // The same from text already read (UTF-8).
    static DWORD Parse(std::string_view bytes, InfFile& out, std::string& problem);

    const InfSection* Find(std::u16string_view section) const;
    const std::vector<InfSection>& Sections() const { return m_sections; }

    // The value of `key` in `section` as a profile reader returns it: trimmed, and without the
    // enclosing double quotes of a quoted value. Absent section or key: nullopt.
    std::optional<std::u16string> ProfileString(std::u16string_view section, std::u16string_view key) const;

private:
    std::vector<InfSection> m_sections;
};

} // namespace inf
