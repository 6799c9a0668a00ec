#pragma once
// What the engine has installed from one script on this computer, kept in the registry under
// SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\<script file name>, so that a later
// removal section takes away exactly what an install created and nothing that was there before.
#include "platform/win32/WinTypes.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace infengine {

struct RecordedValue {
    std::u16string key;
    std::u16string name;
};

class InstallRecord {
public:
    explicit InstallRecord(std::u16string_view scriptFileName);

    // Reads the record (none yet: empty). The registry's status when it cannot be read, or
    // ERROR_BAD_FORMAT for a record that is not one.
    DWORD Load();
    // Writes it back; an empty record is removed with the keys created to hold it.
    DWORD Save();

    const std::u16string& KeyPath() const { return m_keyPath; }

    // Entries are compared ignoring case, as NT compares paths and key names.
    std::vector<std::u16string> files;   // NT paths
    std::vector<std::u16string> folders; // NT paths, each created by the engine
    std::vector<std::u16string> keys;    // below HKEY_LOCAL_MACHINE, each created by the engine
    std::vector<RecordedValue> values;

private:
    std::u16string m_keyPath;
};

bool Contains(const std::vector<std::u16string>& list, std::u16string_view entry);
void Remove(std::vector<std::u16string>& list, std::u16string_view entry);
// True when `path` is `ancestor` or lies below it (components separated by backslashes).
bool IsWithin(std::u16string_view path, std::u16string_view ancestor);

// Creates `key` below HKEY_LOCAL_MACHINE component by component, adding each component it
// created to `created`.
DWORD CreateKeyChain(std::u16string_view key, std::vector<std::u16string>& created);

} // namespace infengine
