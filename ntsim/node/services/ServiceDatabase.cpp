/*
 * Reads and writes the TOML file that records a computer's service changes. Each [[service]] table
 * becomes a ServiceConfig in `created`, and the top-level removed_built_ins string array lists the
 * deleted built-ins. Loading reads every table through a TableReader and calls Finish on it once
 * its keys are read. Saving builds the whole text in memory and hands it to ReplaceFile. The
 * builtIn flag is neither written nor read, so every loaded config keeps its default of false.
 */
#include "ntsim/node/services/ServiceDatabase.h"

#include "ntsim/lab/TomlText.h"
#include "platform/lab/TableReader.h"
#include "platform/text/Utf16.h"

namespace ntsim::node {
namespace {

using platform::ToUtf8;

// A name that is missing, is not valid UTF-8 or is empty after conversion is reported at its key
// through the reader.
std::u16string RequireName(platform::lab::TableReader& reader, std::string_view key) {
    std::string text = reader.RequireString(key);
    std::optional<std::u16string> name = platform::Utf8ToUtf16(text);
    if (!name || name->empty()) {
        reader.FailAt(key, "expected a non-empty name");
    }
    return *name;
}

// A missing key reads as empty text. SaveServices writes empty display names and binary paths as
// empty strings, so a save and a load keep them empty.
std::u16string OptionalText(platform::lab::TableReader& reader, std::string_view key) {
    return platform::ToUtf16(reader.OptionalString(key).value_or(""));
}

// Builds a TOML inline array. Two names give [q1, q2], where each q is the TomlQuote of that
// name's UTF-8, and no names give [].
std::string QuotedList(const std::vector<std::u16string>& names) {
    std::string out = "[";
    for (std::size_t i = 0; i < names.size(); ++i) {
        out += (i == 0 ? "" : ", ") + lab::TomlQuote(ToUtf8(names[i]));
    }
    return out + "]";
}

} // namespace

std::filesystem::path ServiceDatabaseFile(const std::filesystem::path& computerState) {
    return computerState / "services.toml";
}

SavedServices LoadSavedServices(const std::filesystem::path& file) {
    SavedServices saved;
    std::error_code error;
    // The error_code overload makes exists return false on any error, not only on absence, so an
    // unreadable location also yields an empty database instead of throwing.
    if (!std::filesystem::exists(file, error)) {
        return saved;
    }
    toml::table document = platform::lab::ParseTomlFile(file);
    platform::lab::TableReader root(document, file.string(), "");
    // An absent key gives no tables, so a file holding only removed_built_ins loads with no
    // created services.
    for (platform::lab::TableReader& reader : root.OptionalTableArray("service")) {
        ServiceConfig config;
        config.name = RequireName(reader, "name");
        config.displayName = OptionalText(reader, "display_name");
        // These are the reader's range checks. The type may be any 32-bit value, because the type
        // itself is validated only in CreateService. The 0–4 and 0–3 ranges match CreateService's
        // limits of SERVICE_DISABLED and SERVICE_ERROR_CRITICAL.
        config.type = static_cast<DWORD>(reader.RequireInteger("type", 0, 0xFFFFFFFF));
        config.startType = static_cast<DWORD>(reader.RequireInteger("start_type", 0, 4));
        config.errorControl = static_cast<DWORD>(reader.RequireInteger("error_control", 0, 3));
        config.binaryPath = OptionalText(reader, "binary_path");
        for (const std::string& dependency : reader.OptionalStringArray("dependencies")) {
            config.dependencies.push_back(platform::ToUtf16(dependency));
        }
        // The flag is kept so that the manager can drop these entries on its next start.
        config.markedForDelete = reader.OptionalBool("marked_for_delete").value_or(false);
        reader.Finish();
        saved.created.push_back(std::move(config));
    }
    for (const std::string& name : root.OptionalStringArray("removed_built_ins")) {
        saved.removedBuiltIns.push_back(platform::ToUtf16(name));
    }
    root.Finish();
    return saved;
}

bool SaveServices(const std::filesystem::path& file, const SavedServices& services, std::string& error) {
    std::string out = "# The services created and deleted on this computer, kept by its ntnode;\n"
                      "# 'ntlab reset' starts them afresh.\n\n";
    // The top-level key must come before the first [[service]] header, because TOML assigns any
    // key that follows such a header to that table.
    out += "removed_built_ins = " + QuotedList(services.removedBuiltIns) + "\n\n";
    for (const ServiceConfig& config : services.created) {
        out += "[[service]]\nname = " + lab::TomlQuote(ToUtf8(config.name)) +
               "\ndisplay_name = " + lab::TomlQuote(ToUtf8(config.displayName)) +
               "\ntype = " + std::to_string(config.type) +
               "\nstart_type = " + std::to_string(config.startType) +
               "\nerror_control = " + std::to_string(config.errorControl) +
               "\nbinary_path = " + lab::TomlQuote(ToUtf8(config.binaryPath)) +
               "\ndependencies = " + QuotedList(config.dependencies) +
               "\nmarked_for_delete = " + (config.markedForDelete ? "true" : "false") + "\n\n";
    }
    // The text is fully built before anything touches the disk, so a failure leaves the old file
    // as it was, according to the header's "in one step".
    return lab::ReplaceFile(file, out, error);
}

} // namespace ntsim::node
