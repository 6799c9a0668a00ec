/*
 * Turns one section of a parsed INF script into a SectionPlan, refusing anything unsupported or
 * malformed. PlanSection resets the plan and runs a temporary Planner. The Planner first checks
 * [Version], then checks every directive name, then expands each list section the directives name
 * into file copies, file removals, registry removals or registry writes. Every field passes
 * through Substitute, which resolves %name% from [Strings] and %number% from DirectoryIds. A
 * copy's source is found through [SourceDisksFiles] and [SourceDisksNames] and must exist on disk.
 * The first refusal sets the caller's problem text and ends planning.
 */
#include "setup/engine/SectionPlan.h"

#include "platform/files/Directories.h"
#include "platform/registry/Registry.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/Utf16.h"
#include "platform/win32/WinError.h"
#include "setup/engine/DirectoryIds.h"
#include "setup/inf/InfFile.h"

#include <array>
#include <charconv>

namespace infengine {
namespace {

using inf::InfFile;
using inf::InfLine;
using inf::InfSection;

// AddReg flags this engine carries out, and the value type each gives.
struct AddRegFlag {
    DWORD flags;
    DWORD type;
};
// A flags value must match an entry exactly; any other combination is refused. 0 maps to REG_SZ,
// so a line with an empty flags field writes a string.
constexpr std::array<AddRegFlag, 4> kAddRegFlags{{
    {0x00000000, REG_SZ},
    {0x00020000, REG_EXPAND_SZ},
    {0x00010000, REG_MULTI_SZ},
    {0x00010001, REG_DWORD},
}};

// The [Version] keys a script may carry; their values are not needed here.
constexpr std::array<std::u16string_view, 5> kVersionKeys{u"Signature", u"Provider", u"Class", u"ClassGUID",
                                                          u"DriverVer"};

bool Same(std::u16string_view a, std::u16string_view b) {
    return platform::EqualsIgnoreCase(a, b);
}

std::string Narrow(std::u16string_view text) {
    return platform::ToUtf8(text);
}

std::string Where(const InfSection& section, const InfLine& line) {
    return "[" + Narrow(section.name) + "] line " + std::to_string(line.lineNumber);
}

// Accepts only a whole decimal number, or hex after "0x"/"0X", with no sign or spaces: "0x1F"
// gives 31, while "12a", "" and "0x" fail. A bare "0x" stays base 10, so from_chars stops at the
// 'x' and the end check fails. A value too large for unsigned long long makes from_chars report an
// error, which also fails.
bool ParseUnsigned(std::u16string_view text, unsigned long long& out) {
    std::string narrow = Narrow(text);
    int base = 10;
    std::string_view digits = narrow;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), out, base);
    return error == std::errc() && end == digits.data() + digits.size() && !digits.empty();
}

// Holds references to the script, the directory ids and the caller's problem string, plus a view
// of the script folder. It lives only for one PlanSection call, so these must outlive that call.
class Planner {
public:
    Planner(const InfFile& script, std::u16string_view scriptFolder, const DirectoryIds& directories,
            std::string& problem)
        : m_script(script), m_scriptFolder(scriptFolder), m_directories(directories), m_problem(problem) {}

    // Each field of a directive line names a list section. Lists are planned in line order, then
    // field order, and each list appends to the plan in its own line order.
    DWORD Plan(std::u16string_view sectionName, SectionPlan& plan) {
        DWORD status = CheckVersion();
        if (status != ERROR_SUCCESS) {
            return status;
        }
        const InfSection* section = m_script.Find(sectionName);
        if (section == nullptr) {
            return Refuse(ERROR_NOT_FOUND, "no section [" + Narrow(sectionName) + "]");
        }
        // Every directive is checked before any is planned, so that an unsupported one is named
        // even when it stands after one that fails.
        for (const InfLine& line : section->lines) {
            // A line without "=" is refused here, before any list is expanded.
            if (!line.key) {
                return Refuse(ERROR_BAD_FORMAT,
                              Where(*section, line) + ": a directive needs a name and \"=\"");
            }
            if (!Same(*line.key, u"CopyFiles") && !Same(*line.key, u"DelFiles") &&
                !Same(*line.key, u"AddReg") && !Same(*line.key, u"DelReg")) {
                return Refuse(ERROR_NOT_SUPPORTED, Where(*section, line) + ": directive " +
                                                       Narrow(*line.key) + " is not supported");
            }
        }
        // After the name check, every key is one of the four directives.
        for (const InfLine& line : section->lines) {
            for (const std::u16string& listName : line.fields) {
                status = PlanList(*section, line, listName, plan);
                if (status != ERROR_SUCCESS) {
                    return status;
                }
            }
        }
        return ERROR_SUCCESS;
    }

private:
    // Always overwrites the problem text. Every caller returns the status at once, so the text
    // comes from the first refusal.
    DWORD Refuse(DWORD status, const std::string& what) {
        m_problem = what;
        return status;
    }

    // Every [Version] line must use a key from kVersionKeys, and at least one Signature is
    // required. Each Signature line is checked. One with no fields compares as "" and is refused.
    DWORD CheckVersion() {
        const InfSection* version = m_script.Find(u"Version");
        if (version == nullptr) {
            return Refuse(ERROR_BAD_FORMAT, "no [Version] section");
        }
        bool signed_ = false;
        for (const InfLine& line : version->lines) {
            if (!line.key) {
                return Refuse(ERROR_BAD_FORMAT, Where(*version, line) + ": expected KEY = VALUE");
            }
            bool known = false;
            for (std::u16string_view key : kVersionKeys) {
                known = known || Same(*line.key, key);
            }
            if (!known) {
                return Refuse(ERROR_NOT_SUPPORTED,
                              Where(*version, line) + ": " + Narrow(*line.key) + " is not supported");
            }
            if (Same(*line.key, u"Signature")) {
                std::u16string signature = line.fields.empty() ? u"" : line.fields.front();
                if (!Same(signature, u"$Windows NT$") && !Same(signature, u"$Chicago$")) {
                    return Refuse(ERROR_BAD_FORMAT, Where(*version, line) + ": signature " +
                                                        Narrow(signature) +
                                                        " is neither $Windows NT$ nor $Chicago$");
                }
                signed_ = true;
            }
        }
        return signed_ ? ERROR_SUCCESS : Refuse(ERROR_BAD_FORMAT, "[Version] has no Signature");
    }

    // `text` with %name% taken from [Strings] and %number% from the directory ids; %% is "%".
    DWORD Substitute(std::u16string_view text, const std::string& where, std::u16string& out) {
        out.clear();
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != u'%') {
                out += text[i];
                continue;
            }
            // The text from one '%' to the next is the name. For "%11%\\x" the name is "11", and i
            // jumps to the closing '%' so scanning resumes after it.
            std::size_t close = text.find(u'%', i + 1);
            if (close == std::u16string_view::npos) {
                return Refuse(ERROR_BAD_FORMAT, where + ": a % is not closed");
            }
            std::u16string_view name = text.substr(i + 1, close - i - 1);
            i = close;
            unsigned long long id = 0;
            // "%%" gives an empty name, which yields one literal '%'. So "%%SystemRoot%%" produces
            // "%SystemRoot%" without any lookup.
            if (name.empty()) {
                out += u'%';
            } else if (ParseUnsigned(name, id)) {
                std::optional<std::u16string> path = m_directories.Path(static_cast<unsigned>(id));
                // An id above 0xFFFF is refused whatever Path returned for its truncated value.
                if (!path || id > 0xFFFF) {
                    return Refuse(ERROR_NOT_SUPPORTED,
                                  where + ": directory id " + Narrow(name) + " is not supported");
                }
                out += *path;
            } else if (std::optional<std::u16string> value = m_script.ProfileString(u"Strings", name)) {
                out += *value;
            } else {
                return Refuse(ERROR_BAD_FORMAT, where + ": no string %" + Narrow(name) + "% in [Strings]");
            }
        }
        return ERROR_SUCCESS;
    }

    // A field past the end of the line counts as empty but still passes through Substitute.
    DWORD Field(const InfLine& line, std::size_t index, const std::string& where, std::u16string& out) {
        return Substitute(index < line.fields.size() ? std::u16string_view(line.fields[index]) : u"", where,
                          out);
    }

    // The section a directive names, which must exist.
    DWORD List(const InfSection& from, const InfLine& line, std::u16string_view name,
               const InfSection*& out) {
        // An empty name is refused even if Find would match a section for it.
        out = m_script.Find(name);
        if (out == nullptr || name.empty()) {
            return Refuse(ERROR_BAD_FORMAT, Where(from, line) + ": " + Narrow(*line.key) +
                                                " names section [" + Narrow(name) +
                                                "], which does not exist");
        }
        return ERROR_SUCCESS;
    }

    DWORD PlanList(const InfSection& section, const InfLine& line, std::u16string_view listName,
                   SectionPlan& plan) {
        // A list name starting with '@' names a single file, which this engine does not carry out.
        if (!listName.empty() && listName.front() == u'@') {
            return Refuse(ERROR_NOT_SUPPORTED, Where(section, line) + ": single files (" + Narrow(listName) +
                                                   ") are not supported; name a file list section");
        }
        const InfSection* list = nullptr;
        DWORD status = List(section, line, listName, list);
        if (status != ERROR_SUCCESS) {
            return status;
        }
        // CopyFiles and DelFiles look up the destination folder once per list. If that lookup
        // fails, the loop never runs and its status is returned.
        bool copy = Same(*line.key, u"CopyFiles");
        if (copy || Same(*line.key, u"DelFiles")) {
            std::u16string folder;
            status = DestinationFolder(*list, folder);
            for (std::size_t i = 0; status == ERROR_SUCCESS && i < list->lines.size(); ++i) {
                status = copy ? PlanCopy(*list, list->lines[i], folder, plan)
                              : PlanFileRemoval(*list, list->lines[i], folder, plan);
            }
            return status;
        }
        bool add = Same(*line.key, u"AddReg");
        // Any other directive is AddReg or DelReg, because Plan checked the names. The status from
        // List is ERROR_SUCCESS here, and the loop stops at the first failing line.
        for (std::size_t i = 0; status == ERROR_SUCCESS && i < list->lines.size(); ++i) {
            status = PlanRegistry(*list, list->lines[i], add, plan);
        }
        return status;
    }

    // Uses the [DestinationDirs] line keyed by the list's name, otherwise DefaultDestDir. If
    // either appears more than once, the later line wins.
    DWORD DestinationFolder(const InfSection& list, std::u16string& folder) {
        const InfSection* destinations = m_script.Find(u"DestinationDirs");
        const InfLine* entry = nullptr;
        const InfLine* fallback = nullptr;
        for (std::size_t i = 0; destinations != nullptr && i < destinations->lines.size(); ++i) {
            const InfLine& line = destinations->lines[i];
            if (line.key && Same(*line.key, list.name)) {
                entry = &line;
            } else if (line.key && Same(*line.key, u"DefaultDestDir")) {
                fallback = &line;
            }
        }
        entry = entry != nullptr ? entry : fallback;
        if (entry == nullptr) {
            return Refuse(ERROR_BAD_FORMAT,
                          "no [DestinationDirs] entry for [" + Narrow(list.name) + "] and no DefaultDestDir");
        }
        // `destinations` is not null here, because `entry` was found in it.
        std::string where = Where(*destinations, *entry);
        std::u16string idText, subfolder;
        DWORD status = Field(*entry, 0, where, idText);
        if (status == ERROR_SUCCESS) {
            status = Field(*entry, 1, where, subfolder);
        }
        if (status != ERROR_SUCCESS) {
            return status;
        }
        unsigned long long id = 0;
        std::optional<std::u16string> base;
        // After substitution, field 0 must be a number no greater than 0xFFFF that DirectoryIds
        // knows. For example, "11,sub" gives Path(11) + "\\sub", and an empty second field gives
        // Path(11) alone.
        if (ParseUnsigned(idText, id) && id <= 0xFFFF) {
            base = m_directories.Path(static_cast<unsigned>(id));
        }
        if (!base) {
            return Refuse(ERROR_NOT_SUPPORTED,
                          where + ": directory id " + Narrow(idText) + " is not supported");
        }
        folder = subfolder.empty() ? *base : *base + u"\\" + subfolder;
        return ERROR_SUCCESS;
    }

    // The NT path of `name` beside the script, from [SourceDisksFiles] and [SourceDisksNames].
    DWORD SourceOf(const std::u16string& name, const std::string& where, std::u16string& out) {
        const InfSection* files = m_script.Find(u"SourceDisksFiles");
        const InfLine* entry = nullptr;
        // The file is matched by name, ignoring case. If it is listed more than once, the last
        // line wins.
        for (std::size_t i = 0; files != nullptr && i < files->lines.size(); ++i) {
            if (files->lines[i].key && Same(*files->lines[i].key, name)) {
                entry = &files->lines[i];
            }
        }
        if (entry == nullptr) {
            return Refuse(ERROR_BAD_FORMAT,
                          where + ": " + Narrow(name) + " is not listed in [SourceDisksFiles]");
        }
        std::u16string disk, subfolder, diskPath;
        // Field 0 of the [SourceDisksFiles] line is the disk id and field 1 an optional subfolder.
        DWORD status = Field(*entry, 0, where, disk);
        if (status == ERROR_SUCCESS) {
            status = Field(*entry, 1, where, subfolder);
        }
        const InfSection* disks = m_script.Find(u"SourceDisksNames");
        // The disk id is matched as text against [SourceDisksNames] keys, ignoring case, so "1"
        // and "01" do not match.
        const InfLine* diskEntry = nullptr;
        for (std::size_t i = 0; disks != nullptr && i < disks->lines.size(); ++i) {
            if (disks->lines[i].key && Same(*disks->lines[i].key, disk)) {
                diskEntry = &disks->lines[i];
            }
        }
        // The status is checked first because `disk` may be unset when a Field call failed.
        if (status == ERROR_SUCCESS && diskEntry == nullptr) {
            return Refuse(ERROR_BAD_FORMAT, where + ": disk " + Narrow(disk) + " of " + Narrow(name) +
                                                " is not in [SourceDisksNames]");
        }
        if (status == ERROR_SUCCESS) {
            // Field 3 of the disk line is the disk's path relative to the script folder.
            status = Field(*diskEntry, 3, where, diskPath);
        }
        if (status != ERROR_SUCCESS) {
            return status;
        }
        // Joins the parts, stripping leading backslashes and skipping empty parts. Script folder
        // "D:\\s" with diskPath "\\cab", an empty subfolder and name "a.dll" gives
        // "D:\\s\\cab\\a.dll".
        out = std::u16string(m_scriptFolder);
        for (const std::u16string* part :
             std::array<const std::u16string*, 3>{&diskPath, &subfolder, &name}) {
            std::u16string_view piece = *part;
            while (!piece.empty() && piece.front() == u'\\') {
                piece.remove_prefix(1);
            }
            if (!piece.empty()) {
                out += u"\\";
                out += piece;
            }
        }
        return ERROR_SUCCESS;
    }

    // A file name as a list line gives it: one component, no folder.
    DWORD CheckName(const std::u16string& name, const std::string& where) {
        // Rejecting separators, ':' and wildcards, as well as "." and "..", keeps each name a
        // single entry directly inside its folder.
        if (name.empty() || name.find_first_of(u"\\/:*?\"<>|") != std::u16string::npos || name == u"." ||
            name == u"..") {
            return Refuse(ERROR_BAD_FORMAT, where + ": \"" + Narrow(name) + "\" is not a file name");
        }
        return ERROR_SUCCESS;
    }

    // Reads field 0 as the target name, field 1 as the source name and field 3 as the flags. Field
    // 2 is not read. Flags must be empty or a number equal to 0, such as "0x0".
    DWORD PlanCopy(const InfSection& list, const InfLine& line, const std::u16string& folder,
                   SectionPlan& plan) {
        std::string where = Where(list, line);
        if (line.key) {
            return Refuse(ERROR_BAD_FORMAT, where + ": a file list line has no \"=\"");
        }
        std::u16string target, sourceName, flags;
        DWORD status = Field(line, 0, where, target);
        if (status == ERROR_SUCCESS) {
            status = Field(line, 1, where, sourceName);
        }
        if (status == ERROR_SUCCESS) {
            status = Field(line, 3, where, flags);
        }
        if (status == ERROR_SUCCESS && line.fields.size() > 4) {
            return Refuse(ERROR_BAD_FORMAT, where + ": a copy line has at most four fields");
        }
        unsigned long long flagValue = 0;
        if (status == ERROR_SUCCESS && !flags.empty() &&
            (!ParseUnsigned(flags, flagValue) || flagValue != 0)) {
            return Refuse(ERROR_NOT_SUPPORTED,
                          where + ": copy flags " + Narrow(flags) + " are not supported");
        }
        // An empty source name means the source file has the same name as the target.
        sourceName = sourceName.empty() ? target : sourceName;
        if (status == ERROR_SUCCESS) {
            status = CheckName(target, where);
        }
        if (status == ERROR_SUCCESS) {
            status = CheckName(sourceName, where);
        }
        FileCopy copy;
        if (status == ERROR_SUCCESS) {
            status = SourceOf(sourceName, where, copy.source);
        }
        if (status != ERROR_SUCCESS) {
            return status;
        }
        // The source is checked on disk while planning, so a missing file or a folder stops the
        // run before anything changes.
        DWORD attributes = GetFileAttributesW(copy.source.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return Refuse(ERROR_FILE_NOT_FOUND,
                          where + ": source file " + Narrow(copy.source) + " is missing");
        }
        copy.folder = folder;
        copy.target = folder + u"\\" + target;
        plan.copies.push_back(std::move(copy));
        return ERROR_SUCCESS;
    }

    // Reads only the first field. The planned path is the list's destination folder plus that
    // name, and any further fields are ignored.
    DWORD PlanFileRemoval(const InfSection& list, const InfLine& line, const std::u16string& folder,
                          SectionPlan& plan) {
        std::string where = Where(list, line);
        std::u16string name;
        DWORD status = line.key ? Refuse(ERROR_BAD_FORMAT, where + ": a file list line has no \"=\"")
                                : Field(line, 0, where, name);
        if (status == ERROR_SUCCESS) {
            status = CheckName(name, where);
        }
        if (status == ERROR_SUCCESS) {
            plan.fileRemovals.push_back(folder + u"\\" + name);
        }
        return status;
    }

    // Fields 0 to 2 are the root, key and value name. For AddReg, field 3 holds the flags and
    // field 4 the value.
    DWORD PlanRegistry(const InfSection& list, const InfLine& line, bool add, SectionPlan& plan) {
        std::string where = Where(list, line);
        std::u16string root, key, name, flags, value;
        DWORD status = line.key ? Refuse(ERROR_BAD_FORMAT, where + ": a registry line has no \"=\"")
                                : Field(line, 0, where, root);
        if (status == ERROR_SUCCESS) {
            status = Field(line, 1, where, key);
        }
        if (status == ERROR_SUCCESS) {
            status = Field(line, 2, where, name);
        }
        if (status != ERROR_SUCCESS) {
            return status;
        }
        if (!Same(root, u"HKLM") && !Same(root, u"HKEY_LOCAL_MACHINE")) {
            return Refuse(ERROR_NOT_SUPPORTED,
                          where + ": registry root " + Narrow(root) + " is not supported (only HKLM)");
        }
        // Trailing backslashes are trimmed, so "Software\\X\\" becomes "Software\\X". A leading
        // backslash or an empty component ("\\\\") is refused.
        while (!key.empty() && key.back() == u'\\') {
            key.pop_back();
        }
        if (key.empty() || key.front() == u'\\' || key.find(u"\\\\") != std::u16string::npos) {
            return Refuse(ERROR_BAD_FORMAT,
                          where + ": \"" + Narrow(key) + "\" is not a registry key below the root");
        }
        // DelReg takes at most three fields. With two fields the removal is the whole key. A third
        // field, even an empty one, narrows the removal to the value of that name.
        if (!add) {
            if (line.fields.size() > 3) {
                return Refuse(ERROR_NOT_SUPPORTED, where + ": DelReg flags are not supported");
            }
            RegistryRemoval removal{key, std::nullopt};
            if (line.fields.size() > 2) {
                removal.name = name;
            }
            plan.registryRemovals.push_back(std::move(removal));
            return ERROR_SUCCESS;
        }
        status = Field(line, 3, where, flags);
        if (status == ERROR_SUCCESS) {
            status = Field(line, 4, where, value);
        }
        if (status != ERROR_SUCCESS) {
            return status;
        }
        unsigned long long flagValue = 0;
        const AddRegFlag* kind = nullptr;
        // Empty flags leave flagValue at 0, which selects REG_SZ. Unparsable flags leave kind
        // null. "0x10001" selects REG_DWORD.
        if (flags.empty() || ParseUnsigned(flags, flagValue)) {
            for (const AddRegFlag& candidate : kAddRegFlags) {
                kind = candidate.flags == flagValue ? &candidate : kind;
            }
        }
        if (kind == nullptr) {
            return Refuse(ERROR_NOT_SUPPORTED,
                          where + ": AddReg flags " + Narrow(flags) + " are not supported");
        }
        // Only REG_MULTI_SZ may have more than five fields, because each field after the fourth is
        // one of its strings.
        if (kind->type != REG_MULTI_SZ && line.fields.size() > 5) {
            return Refuse(ERROR_BAD_FORMAT, where + ": an AddReg line has at most five fields");
        }
        ValueWrite write;
        write.key = key;
        write.name = name;
        write.type = kind->type;
        // A line of only root and key creates the key and writes no value. Its flags were still
        // checked above.
        write.keyOnly = line.fields.size() <= 2;
        return write.keyOnly ? (plan.registryWrites.push_back(std::move(write)), ERROR_SUCCESS)
                             : Encode(line, where, value, write, plan);
    }

    // The value's bytes as its type stores them.
    DWORD Encode(const InfLine& line, const std::string& where, const std::u16string& value,
                 ValueWrite& write, SectionPlan& plan) {
        // Writes each UTF-16 unit low byte first, then a two-byte terminator. "ab" becomes 61 00
        // 62 00 00 00.
        auto append = [&write](std::u16string_view text) {
            for (char16_t c : text) {
                write.data.push_back(static_cast<BYTE>(c & 0xFF));
                write.data.push_back(static_cast<BYTE>(c >> 8));
            }
            write.data.push_back(0);
            write.data.push_back(0);
        };
        // The number is stored little-endian: "0x12345678" becomes 78 56 34 12. Values above
        // 0xFFFFFFFF are refused.
        if (write.type == REG_DWORD) {
            unsigned long long number = 0;
            if (!ParseUnsigned(value, number) || number > 0xFFFFFFFFull) {
                return Refuse(ERROR_BAD_FORMAT, where + ": \"" + Narrow(value) + "\" is not a DWORD value");
            }
            for (int shift = 0; shift < 32; shift += 8) {
                write.data.push_back(static_cast<BYTE>(number >> shift));
            }
        } else if (write.type == REG_MULTI_SZ) {
            // Every field from the fifth on is one string of the list.
            for (std::size_t i = 4; i < line.fields.size(); ++i) {
                std::u16string item;
                DWORD status = Field(line, i, where, item);
                if (status != ERROR_SUCCESS) {
                    return status;
                }
                // Empty items are skipped, because an empty string inside REG_MULTI_SZ data would
                // end the list early. Fields "a","b" give a\0b\0\0.
                if (!item.empty()) {
                    append(item);
                }
            }
            // This closes the list. With no non-empty items, the data is just this one terminator.
            write.data.push_back(0);
            write.data.push_back(0);
        } else {
            // REG_SZ and REG_EXPAND_SZ both store the substituted field 4. A % meant for later
            // expansion must be written as %% in the script, or Substitute refuses the line.
            append(value);
        }
        plan.registryWrites.push_back(std::move(write));
        return ERROR_SUCCESS;
    }

    const InfFile& m_script;
    std::u16string_view m_scriptFolder;
    const DirectoryIds& m_directories;
    // Refers to the caller's string, so refusals are visible to PlanSection's caller without
    // copying.
    std::string& m_problem;
};

} // namespace

DWORD PlanSection(const InfFile& script, std::u16string_view section, std::u16string_view scriptFolder,
                  const DirectoryIds& directories, SectionPlan& plan, std::string& problem) {
    // The plan is reset first. A refused call leaves only the entries appended before the refusal.
    plan = SectionPlan{};
    return Planner(script, scriptFolder, directories, problem).Plan(section, plan);
}

} // namespace infengine
