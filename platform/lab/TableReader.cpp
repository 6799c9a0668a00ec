/*
 * Reads lab files written in TOML, following their based_on chain, and gives checked, typed access
 * to the fields of a table. ParseTomlFile parses one file, then recursively the file it names, and
 * lays each file over its base, so the deepest base lies at the bottom. A TableReader wraps a
 * table that must outlive it and records every key an accessor or Accept asks for; Finish then
 * rejects any key left over. A nested table gets its own reader whose context extends the parent's
 * field name, so errors read like "computer[2].os". Each error names the file and line the value
 * came from, falling back to the reader's own.
 */
#include "platform/lab/TableReader.h"

#include "platform/lab/internal/TomlMerge.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

namespace platform::lab {
namespace {

// Phrases that follow "found" in error messages; any node type not listed here reaches the
// default.
std::string Describe(const toml::node& node) {
    switch (node.type()) {
    case toml::node_type::string:
        return "a string";
    case toml::node_type::integer:
        return "an integer";
    case toml::node_type::floating_point:
        return "a floating-point number";
    case toml::node_type::boolean:
        return "a boolean";
    case toml::node_type::table:
        return "a table";
    case toml::node_type::array:
        return "an array";
    default:
        return "a date or time";
    }
}

std::size_t LineOfNode(const toml::node& node, std::size_t fallback) {
    std::size_t line = node.source().begin.line;
    return line > 0 ? line : fallback;
}

// The file a value was read from (a file based on another holds values of both).
std::string FileOfNode(const toml::node& node, const std::string& fallback) {
    // A null or empty source path (a node that records no file) gives the reader's own file.
    const toml::source_path_ptr& path = node.source().path;
    return path && !path->empty() ? *path : fallback;
}

// One file, without regard to `based_on`.
toml::table ParseOneFile(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        throw LabFileError(file.string(), 0, "", "cannot be read (missing or not accessible)");
    }
    std::ostringstream content;
    content << stream.rdbuf();
    try {
        // The file name passed as source path is stored on every parsed node, which FileOfNode
        // reads back after a merge has mixed files.
        return toml::parse(content.str(), file.string());
    } catch (const toml::parse_error& error) {
        throw LabFileError(file.string(), error.source().begin.line, "",
                           "not valid TOML: " + std::string(error.description()));
    }
}

// `file` laid over the file its `based_on` names (relative to its own folder), which may start
// from another in turn; `chain` holds the files already on the way, so that a loop is refused.
toml::table ParseBasedOn(const std::filesystem::path& file, std::vector<std::filesystem::path>& chain) {
    // Refusal comes when the chain exceeds this, so at most nine files are combined: eight that
    // name a base plus the last base.
    constexpr std::size_t kMaxChain = 8;
    toml::table document = ParseOneFile(file);
    const toml::node* basedOn = document.get(kBasedOnKey);
    if (basedOn == nullptr) {
        return document;
    }
    const std::size_t line = LineOfNode(*basedOn, 1);
    if (!basedOn->is_string() || basedOn->as_string()->get().empty()) {
        throw LabFileError(file.string(), line, std::string(kBasedOnKey),
                           "expected the path of the file this one starts from, found " + Describe(*basedOn));
    }
    // Each level resolves its base against its own folder, not the first file's; normalising lets
    // "./a.toml" and "a.toml" compare equal in the chain.
    const std::filesystem::path base = (file.parent_path() / basedOn->as_string()->get()).lexically_normal();
    chain.push_back(file.lexically_normal());
    // Example: A based on B, B based on A. At A the chain is [A] and B is new; at B the chain is
    // [A, B], the base A is found and the error is raised in B at its based_on line.
    if (std::find(chain.begin(), chain.end(), base) != chain.end() || chain.size() > kMaxChain) {
        throw LabFileError(file.string(), line, std::string(kBasedOnKey),
                           "\"" + base.string() + "\" leads back to a file on the way (or past " +
                               std::to_string(kMaxChain) + " files)");
    }
    toml::table merged = ParseBasedOn(base, chain);
    // Erased before merging so the overlay's based_on is not copied into the result; the base
    // already dropped its own in the recursive call, so the returned table never holds the key.
    document.erase(kBasedOnKey);
    MergeOnto(merged, document);
    return merged;
}

} // namespace

// A fresh chain for each top-level file, so separate reads never see each other's paths.
toml::table ParseTomlFile(const std::filesystem::path& file) {
    std::vector<std::filesystem::path> chain;
    return ParseBasedOn(file, chain);
}

// A line of 0 takes the table's own source line, or 1 when that is unknown too.
TableReader::TableReader(const toml::table& table, std::string file, std::string context, std::size_t line)
    : m_table(&table), m_file(std::move(file)), m_context(std::move(context)),
      m_line(line > 0 ? line : LineOfNode(table, 1)) {}

// The key is marked even when absent, so Finish also lists it among the expected names.
const toml::node* TableReader::Use(std::string_view key) {
    m_used.emplace(key);
    return m_table->get(key);
}

std::string TableReader::FieldName(std::string_view key) const {
    // Example: context "computer[2]" and key "os" give "computer[2].os"; the document's empty
    // context gives just "os".
    return m_context.empty() ? std::string(key) : m_context + "." + std::string(key);
}

std::size_t TableReader::LineOf(std::string_view key) const {
    const toml::node* node = m_table->get(key);
    return node == nullptr ? m_line : LineOfNode(*node, m_line);
}

// The file is taken from the node because a merged table holds values of several files; an absent
// key blames the table's file and line.
void TableReader::FailAt(std::string_view key, const std::string& problem) const {
    const toml::node* node = m_table->get(key);
    throw LabFileError(node == nullptr ? m_file : FileOfNode(*node, m_file), LineOf(key), FieldName(key),
                       problem);
}

// For problems of the table as a whole, such as two fields that do not fit together.
void TableReader::Fail(const std::string& problem) const {
    throw LabFileError(m_file, m_line, m_context, problem);
}

// Absent gives nullopt; present but not a string throws, so a caller can treat nullopt as simply
// unset.
std::optional<std::string> TableReader::OptionalString(std::string_view key) {
    const toml::node* node = Use(key);
    if (node == nullptr) {
        return std::nullopt;
    }
    if (!node->is_string()) {
        FailAt(key, "expected a string, found " + Describe(*node));
    }
    return node->as_string()->get();
}

std::string TableReader::RequireString(std::string_view key) {
    std::optional<std::string> value = OptionalString(key);
    if (!value) {
        FailAt(key, "missing; expected a string");
    }
    return *value;
}

// Bounds are inclusive. A float is refused even when whole: 3.0 is not an integer. Example: min 1,
// max 4, value 7 gives "expected an integer from 1 to 4, found 7".
std::optional<std::int64_t> TableReader::OptionalInteger(std::string_view key, std::int64_t min,
                                                         std::int64_t max) {
    const toml::node* node = Use(key);
    if (node == nullptr) {
        return std::nullopt;
    }
    std::string range = "an integer from " + std::to_string(min) + " to " + std::to_string(max);
    if (!node->is_integer()) {
        FailAt(key, "expected " + range + ", found " + Describe(*node));
    }
    std::int64_t value = node->as_integer()->get();
    if (value < min || value > max) {
        FailAt(key, "expected " + range + ", found " + std::to_string(value));
    }
    return value;
}

std::int64_t TableReader::RequireInteger(std::string_view key, std::int64_t min, std::int64_t max) {
    std::optional<std::int64_t> value = OptionalInteger(key, min, max);
    if (!value) {
        FailAt(key,
               "missing; expected an integer from " + std::to_string(min) + " to " + std::to_string(max));
    }
    return *value;
}

std::optional<bool> TableReader::OptionalBool(std::string_view key) {
    const toml::node* node = Use(key);
    if (node == nullptr) {
        return std::nullopt;
    }
    if (!node->is_boolean()) {
        FailAt(key, "expected true or false, found " + Describe(*node));
    }
    return node->as_boolean()->get();
}

// An absent key and an empty array both give an empty vector. An element of the wrong type is
// named by its position counting from 1, with its own line or the key's.
std::vector<std::string> TableReader::OptionalStringArray(std::string_view key) {
    const toml::node* node = Use(key);
    std::vector<std::string> values;
    if (node == nullptr) {
        return values;
    }
    const toml::array* array = node->as_array();
    if (array == nullptr) {
        FailAt(key, "expected an array of strings, found " + Describe(*node));
    }
    for (std::size_t i = 0; i < array->size(); ++i) {
        const toml::node& element = *array->get(i);
        if (!element.is_string()) {
            throw LabFileError(FileOfNode(element, m_file), LineOfNode(element, LineOf(key)),
                               FieldName(key) + "[" + std::to_string(i + 1) + "]",
                               "expected a string, found " + Describe(element));
        }
        values.push_back(element.as_string()->get());
    }
    return values;
}

std::optional<std::vector<std::uint8_t>> TableReader::OptionalHexBytes(std::string_view key,
                                                                       std::size_t maxBytes) {
    // Absent gives nullopt; a present empty string gives an empty vector.
    std::optional<std::string> text = OptionalString(key);
    if (!text) {
        return std::nullopt;
    }
    std::string digits;
    // Separators are dropped wherever they stand, even inside a byte, so "a 0" reads as one byte.
    for (char c : *text) {
        if (c == ' ' || c == ',' || c == '\n' || c == '\t') {
            continue;
        }
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            FailAt(key, "expected hexadecimal bytes such as \"00 a0 ff\", found the character '" +
                            std::string(1, c) + "'");
        }
        digits.push_back(c);
    }
    // Only now is the digit count known, so evenness and size are checked on the joined digits.
    if (digits.size() % 2 != 0) {
        FailAt(key, "expected hexadecimal bytes (two digits each), found an odd number of digits");
    }
    if (digits.size() / 2 > maxBytes) {
        FailAt(key, "expected at most " + std::to_string(maxBytes) + " bytes");
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(digits.size() / 2);
    // Example: "00 a0,ff" leaves "00a0ff", read in pairs as 0x00, 0xa0, 0xff. Every pair was
    // checked as hex, so from_chars cannot fail here.
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        unsigned value = 0;
        std::from_chars(digits.data() + i, digits.data() + i + 2, value, 16);
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return bytes;
}

std::vector<TableReader> TableReader::OptionalTableArray(std::string_view key) {
    const toml::node* node = Use(key);
    std::vector<TableReader> readers;
    if (node == nullptr) {
        return readers;
    }
    const toml::array* array = node->as_array();
    if (array == nullptr) {
        FailAt(key, "expected an array of tables ([[" + std::string(key) + "]]), found " + Describe(*node));
    }
    // Each element reader gets its element's own file and line, so a table brought in by a base
    // file reports that file.
    for (std::size_t i = 0; i < array->size(); ++i) {
        const toml::node& element = *array->get(i);
        std::string context = FieldName(key) + "[" + std::to_string(i + 1) + "]";
        if (!element.is_table()) {
            throw LabFileError(FileOfNode(element, m_file), LineOfNode(element, LineOf(key)), context,
                               "expected a table, found " + Describe(element));
        }
        readers.emplace_back(*element.as_table(), FileOfNode(element, m_file), context,
                             LineOfNode(element, LineOf(key)));
    }
    return readers;
}

std::optional<TableReader> TableReader::OptionalTable(std::string_view key) {
    const toml::node* node = Use(key);
    if (node == nullptr) {
        return std::nullopt;
    }
    // Both a [key] section and a table written inline pass this check.
    if (!node->is_table()) {
        FailAt(key, "expected a table ([" + std::string(key) + "]), found " + Describe(*node));
    }
    return TableReader(*node->as_table(), FileOfNode(*node, m_file), FieldName(key),
                       LineOfNode(*node, m_line));
}

// Marking the key used is left to this call; checking the form is left to the caller.
const toml::node* TableReader::OptionalNode(std::string_view key) {
    return Use(key);
}

// The key need not be present; only Finish's check is affected.
void TableReader::Accept(std::string_view key) {
    m_used.emplace(key);
}

// The first key not asked for throws; the expected names come from the sorted set of asked keys,
// absent ones included. With nothing asked, the message is just "unknown field".
void TableReader::Finish() const {
    for (const auto& [key, node] : *m_table) {
        if (!m_used.contains(key.str())) {
            std::string known;
            for (const std::string& name : m_used) {
                known += (known.empty() ? "" : ", ") + name;
            }
            throw LabFileError(FileOfNode(node, m_file), LineOfNode(node, m_line), FieldName(key.str()),
                               "unknown field" +
                                   (known.empty() ? std::string() : "; expected one of: " + known));
        }
    }
}

} // namespace platform::lab
