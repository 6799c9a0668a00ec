/*
 * Keeps what an install created as four REG_MULTI_SZ lists, for files, folders, keys and values.
 * They sit under a key named after the script below the Uninstall key of HKEY_LOCAL_MACHINE. The
 * file also holds the list and path helpers the engine uses, all ignoring case. Load clears the
 * lists and refills them, treating a missing record as empty. Save writes them back, or deletes
 * the record and its recorded key chain once nothing but those keys is left. Each value is stored
 * as two entries: its key, then its marked name.
 */
#include "setup/engine/InstallRecord.h"

#include "platform/registry/Registry.h"
#include "platform/text/AsciiCase.h"
#include "platform/win32/WinError.h"

#include <algorithm>

namespace infengine {
namespace {

constexpr std::u16string_view kRecordRoot = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr WCHAR kFiles[] = u"Files";
constexpr WCHAR kFolders[] = u"Folders";
constexpr WCHAR kKeys[] = u"Keys";
constexpr WCHAR kValues[] = u"Values";
// A record larger than this is not one the engine wrote.
constexpr DWORD kMaxListBytes = 1024 * 1024;

// A value's name in the Values list carries this mark, so that the default value (no name) is
// not an empty string, which would end the list.
constexpr char16_t kNameMark = u'=';

DWORD ReadList(HKEY key, LPCWSTR name, std::vector<std::u16string>& out) {
    out.clear();
    DWORD size = 0;
    DWORD type = REG_NONE;
    LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
    // A missing list is empty, not an error.
    if (status == ERROR_FILE_NOT_FOUND) {
        return ERROR_SUCCESS;
    }
    if (status != ERROR_SUCCESS) {
        return static_cast<DWORD>(status);
    }
    // Only a REG_MULTI_SZ made of whole UTF-16 units, at most 1 MiB, is read.
    if (type != REG_MULTI_SZ || size > kMaxListBytes || size % sizeof(WCHAR) != 0) {
        return ERROR_BAD_FORMAT;
    }
    std::u16string data(size / sizeof(WCHAR), u'\0');
    status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(data.data()), &size);
    if (status != ERROR_SUCCESS) {
        return static_cast<DWORD>(status);
    }
    // The second query may report a smaller size, so the spare units are trimmed.
    data.resize(size / sizeof(WCHAR));
    std::size_t start = 0;
    // Stops at the first empty string or at the end of the data. For example, "A\0B\0\0" gives A
    // and B.
    while (start < data.size() && data[start] != u'\0') {
        std::size_t end = data.find(u'\0', start);
        // A string with no terminator makes the whole list malformed.
        if (end == std::u16string::npos) {
            return ERROR_BAD_FORMAT;
        }
        out.push_back(data.substr(start, end - start));
        start = end + 1;
    }
    return ERROR_SUCCESS;
}

DWORD WriteList(HKEY key, LPCWSTR name, const std::vector<std::u16string>& list) {
    // An empty list is stored as no value at all, which ReadList reads back as empty.
    if (list.empty()) {
        LSTATUS status = RegDeleteValueW(key, name);
        return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : static_cast<DWORD>(status);
    }
    std::u16string data;
    for (const std::u16string& entry : list) {
        data += entry;
        data += u'\0';
    }
    // The extra null ends the list, so {A, B} becomes "A\0B\0\0".
    data += u'\0';
    return static_cast<DWORD>(RegSetValueExW(key, name, 0, REG_MULTI_SZ,
                                             reinterpret_cast<const BYTE*>(data.data()),
                                             static_cast<DWORD>(data.size() * sizeof(WCHAR))));
}

} // namespace

bool Contains(const std::vector<std::u16string>& list, std::u16string_view entry) {
    return std::any_of(list.begin(), list.end(), [entry](const std::u16string& item) {
        return platform::EqualsIgnoreCase(item, entry);
    });
}

void Remove(std::vector<std::u16string>& list, std::u16string_view entry) {
    std::erase_if(list,
                  [entry](const std::u16string& item) { return platform::EqualsIgnoreCase(item, entry); });
}

// For example, "A\B\C" is within "a\b", "A\BC" is not within "A\B", and equal paths count as
// within.
bool IsWithin(std::u16string_view path, std::u16string_view ancestor) {
    if (path.size() < ancestor.size() ||
        !platform::EqualsIgnoreCase(path.substr(0, ancestor.size()), ancestor)) {
        return false;
    }
    return path.size() == ancestor.size() || path[ancestor.size()] == u'\\';
}

// Creates each prefix from the first component down. For example, "S\T\U" opens or creates "S",
// then "S\T", then "S\T\U". Only keys that are newly created are appended.
DWORD CreateKeyChain(std::u16string_view key, std::vector<std::u16string>& created) {
    std::size_t end = 0;
    while (end != std::u16string_view::npos) {
        end = key.find(u'\\', end + 1);
        std::u16string prefix(key.substr(0, end));
        platform::UniqueRegistryKey handle;
        DWORD disposition = 0;
        LSTATUS status =
            RegCreateKeyExW(HKEY_LOCAL_MACHINE, prefix.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, handle.Receive(), &disposition);
        if (status != ERROR_SUCCESS) {
            // Keys created before the failure stay in created.
            return static_cast<DWORD>(status);
        }
        if (disposition == REG_CREATED_NEW_KEY) {
            created.push_back(prefix);
        }
    }
    return ERROR_SUCCESS;
}

InstallRecord::InstallRecord(std::u16string_view scriptFileName)
    : m_keyPath(std::u16string(kRecordRoot) + std::u16string(scriptFileName)) {}

DWORD InstallRecord::Load() {
    files.clear();
    folders.clear();
    keys.clear();
    values.clear();
    platform::UniqueRegistryKey key;
    LSTATUS opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, m_keyPath.c_str(), 0, KEY_QUERY_VALUE, key.Receive());
    if (opened == ERROR_FILE_NOT_FOUND) {
        return ERROR_SUCCESS;
    }
    if (opened != ERROR_SUCCESS) {
        return static_cast<DWORD>(opened);
    }
    std::vector<std::u16string> valueList;
    DWORD status = ReadList(key.Get(), kFiles, files);
    if (status == ERROR_SUCCESS) {
        status = ReadList(key.Get(), kFolders, folders);
    }
    if (status == ERROR_SUCCESS) {
        status = ReadList(key.Get(), kKeys, keys);
    }
    if (status == ERROR_SUCCESS) {
        status = ReadList(key.Get(), kValues, valueList);
    }
    key.Reset();
    // For example, the pair {"K", "=N"} gives value N of key K, and {"K", "="} gives K's default
    // value.
    for (std::size_t i = 0; status == ERROR_SUCCESS && i < valueList.size(); i += 2) {
        // An odd count, or a name without the mark, makes the record malformed.
        if (i + 1 >= valueList.size() || valueList[i + 1].empty() || valueList[i + 1].front() != kNameMark) {
            return ERROR_BAD_FORMAT;
        }
        values.push_back(RecordedValue{valueList[i], valueList[i + 1].substr(1)});
    }
    // On failure, lists read before the failing one keep their entries.
    return status;
}

DWORD InstallRecord::Save() {
    // The keys that hold the record itself are in `keys` too, so that they go with it.
    bool onlyRecordKeys = std::all_of(keys.begin(), keys.end(),
                                      [this](const std::u16string& key) { return IsWithin(m_keyPath, key); });
    if (files.empty() && folders.empty() && values.empty() && onlyRecordKeys) {
        std::vector<std::u16string> chain = keys;
        std::sort(chain.begin(), chain.end(),
                  [](const std::u16string& a, const std::u16string& b) { return a.size() > b.size(); });
        // The record key goes first. The chain then goes deepest first, because RegDeleteKeyW
        // cannot delete a key with subkeys.
        LSTATUS status = RegDeleteKeyW(HKEY_LOCAL_MACHINE, m_keyPath.c_str());
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
            return static_cast<DWORD>(status);
        }
        for (const std::u16string& key : chain) {
            RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str()); // a key others have filled stays
        }
        keys.clear();
        return ERROR_SUCCESS;
    }
    // Newly created record keys are appended to keys, so they are saved with the record and
    // deleted with it.
    DWORD status = CreateKeyChain(m_keyPath, keys);
    platform::UniqueRegistryKey key;
    if (status == ERROR_SUCCESS) {
        status = static_cast<DWORD>(
            RegOpenKeyExW(HKEY_LOCAL_MACHINE, m_keyPath.c_str(), 0, KEY_ALL_ACCESS, key.Receive()));
    }
    if (status != ERROR_SUCCESS) {
        return status;
    }
    std::vector<std::u16string> valueList;
    for (const RecordedValue& value : values) {
        valueList.push_back(value.key);
        // The mark keeps a default value's empty name from ending the list. For example, it is
        // stored as "=".
        valueList.push_back(kNameMark + value.name);
    }
    // Stops at the first list that fails. Lists after it keep their earlier registry contents.
    status = WriteList(key.Get(), kFiles, files);
    if (status == ERROR_SUCCESS) {
        status = WriteList(key.Get(), kFolders, folders);
    }
    if (status == ERROR_SUCCESS) {
        status = WriteList(key.Get(), kKeys, keys);
    }
    if (status == ERROR_SUCCESS) {
        status = WriteList(key.Get(), kValues, valueList);
    }
    return status;
}

} // namespace infengine
