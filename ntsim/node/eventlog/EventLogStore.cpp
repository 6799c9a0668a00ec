/*
 * Keeps an event log as a TOML file holding one [[event]] table per record. The constructor reads
 * the whole file once to learn the last record number. Append checks a record, numbers it one past
 * that under the mutex, stamps the current time, serializes it and appends it with a single write.
 * The counter advances only when both the write and the close succeed. ReadAll parses the same
 * layout back, reading every key that SerializeEvent writes.
 */
#include "ntsim/node/eventlog/EventLogStore.h"

#include "ntsim/lab/TomlText.h"
#include "platform/eventlog/EventLog.h"
#include "platform/files/UniqueFd.h"
#include "platform/lab/TableReader.h"
#include "platform/text/Utf16.h"
#include "platform/win32/WinError.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ntsim::node {
namespace {

// A text counts as storable only when it converts to UTF-8, because the file holds UTF-8 and
// ReadAll could not return what failed to convert.
bool IsStorable(std::u16string_view text) {
    return platform::Utf16ToUtf8(text).has_value();
}

// Builds one [[event]] table ending in a blank line. The strings become a TOML array of quoted
// UTF-8 texts, and the data becomes one quoted hex string with two digits per byte.
std::string SerializeEvent(const EventRecord& record) {
    std::string out =
        "[[event]]\nrecord = " + std::to_string(record.recordNumber) +
        "\ntime = " + std::to_string(record.timeWritten) + "\nlog = " + lab::TomlQuote(record.log) +
        "\nsource = " + lab::TomlQuote(platform::ToUtf8(record.source)) +
        "\ntype = " + std::to_string(record.type) + "\ncategory = " + std::to_string(record.category) +
        "\nid = " + std::to_string(record.eventId) + "\nuser = " + lab::TomlQuote(record.user) +
        "\nstrings = [";
    // The separator comes before every element but the first, so a single string gives ["x"] with
    // no trailing comma, and no strings give [].
    for (std::size_t i = 0; i < record.strings.size(); ++i) {
        out += (i == 0 ? "" : ", ") + lab::TomlQuote(platform::ToUtf8(record.strings[i]));
    }
    return out + "]\ndata = \"" + lab::ToHex(record.data) + "\"\n\n";
}

} // namespace

// For a missing or empty file m_lastNumber stays 0, so the first Append numbers its record 1.
// Otherwise numbering continues from the last record, which ReadAll returns in file order.
EventLogStore::EventLogStore(std::filesystem::path file) : m_file(std::move(file)) {
    std::vector<EventRecord> records = ReadAll(m_file);
    if (!records.empty()) {
        m_lastNumber = records.back().recordNumber;
    }
}

std::vector<EventRecord> EventLogStore::ReadAll(const std::filesystem::path& file) {
    std::vector<EventRecord> records;
    std::error_code error;
    // A file that does not exist yet, or whose existence cannot be checked, reads as an empty log
    // rather than an error.
    if (!std::filesystem::exists(file, error)) {
        return records;
    }
    toml::table document = platform::lab::ParseTomlFile(file);
    platform::lab::TableReader root(document, file.string(), "");
    for (platform::lab::TableReader& reader : root.OptionalTableArray("event")) {
        EventRecord record;
        // Ranges are checked while reading, so a record outside 1..0xFFFFFFFF, or a type or
        // category above 0xFFFF, is reported by the reader instead of being cut down by the casts.
        record.recordNumber = static_cast<DWORD>(reader.RequireInteger("record", 1, 0xFFFFFFFF));
        record.timeWritten = reader.RequireInteger("time", 0, INT64_MAX);
        record.log = reader.RequireString("log");
        record.source = platform::ToUtf16(reader.RequireString("source"));
        record.type = static_cast<WORD>(reader.RequireInteger("type", 0, 0xFFFF));
        record.category = static_cast<WORD>(reader.RequireInteger("category", 0, 0xFFFF));
        record.eventId = static_cast<DWORD>(reader.RequireInteger("id", 0, 0xFFFFFFFF));
        // The user, strings and data keys may be absent and then read as empty. A data value that
        // is not hex is reported at that key.
        record.user = reader.OptionalString("user").value_or("");
        for (const std::string& text : reader.OptionalStringArray("strings")) {
            record.strings.push_back(platform::ToUtf16(text));
        }
        if (!lab::ParseHex(reader.OptionalString("data").value_or(""), record.data)) {
            reader.FailAt("data", "expected hexadecimal bytes");
        }
        reader.Finish();
        records.push_back(std::move(record));
    }
    root.Finish();
    return records;
}

// Checks run before the lock, so a rejected record takes no number and never touches the file.
DWORD EventLogStore::Append(EventRecord& record) {
    if (record.source.empty() || !IsStorable(record.source) || record.strings.size() > kMaxEventStrings ||
        record.data.size() > kMaxEventDataBytes) {
        return ERROR_INVALID_PARAMETER;
    }
    for (const std::u16string& text : record.strings) {
        if (text.size() > kMaxEventStringLength || !IsStorable(text)) {
            return ERROR_INVALID_PARAMETER;
        }
    }
    // The lock spans numbering, writing and the counter update, so two concurrent appends cannot
    // take the same number or interleave their bytes.
    std::lock_guard lock(m_mutex);
    // The record is numbered here, but m_lastNumber advances only after a complete write. A failed
    // append therefore leaves its number to the next caller.
    record.recordNumber = m_lastNumber + 1;
    record.timeWritten =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::string text = SerializeEvent(record);
    platform::UniqueFd fd(::open(m_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (!fd.Valid()) {
        return ERROR_CANTWRITE;
    }
    // One write per record, so that a reader never sees half of one; a write that falls short
    // is taken back, so that the file stays readable.
    struct stat before {};
    // The size before writing is what a short write is cut back to. If fstat fails, no cut is
    // attempted.
    bool sized = ::fstat(fd.Get(), &before) == 0;
    ssize_t written = ::write(fd.Get(), text.data(), text.size());
    bool complete = written == static_cast<ssize_t>(text.size());
    // A write that returned 0 or -1 added nothing, so only a positive partial count needs undoing.
    if (!complete && written > 0 && sized) {
        (void)!::ftruncate(fd.Get(), before.st_size);
    }
    // A failed close is also reported as ERROR_CANTWRITE and leaves the counter unchanged.
    bool closed = fd.Close();
    if (!complete || !closed) {
        return ERROR_CANTWRITE;
    }
    m_lastNumber = record.recordNumber;
    return ERROR_SUCCESS;
}

} // namespace ntsim::node
