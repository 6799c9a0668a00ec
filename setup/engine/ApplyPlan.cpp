/*
 * Carries out a section plan on the file system and HKEY_LOCAL_MACHINE through a one-shot Applier
 * that keeps the install record in step with every change. Removals consult the record, so only
 * entries an install created are touched, and a failed removal is only remembered. Copies and
 * writes log everything they newly create in a Created list. On the first failure that list is
 * undone in reverse order and the record is restored from a snapshot. After a successful run,
 * folders and keys around what was removed are pruned once nothing recorded remains in them.
 */
#include "setup/engine/ApplyPlan.h"

#include "platform/files/Directories.h"
#include "platform/files/Files.h"
#include "platform/registry/Registry.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/Utf16.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"
#include "setup/engine/InstallRecord.h"
#include "setup/engine/SectionPlan.h"

#include <algorithm>

namespace infengine {
namespace {

std::string Narrow(std::u16string_view text) {
    return platform::ToUtf8(text);
}

// Builds the problem text, for example "copying A to B failed with error 5".
std::string Failed(const std::string& step, DWORD status) {
    return step + " failed with error " + std::to_string(status);
}

// A path inside another is always longer, so children come before their parents. The stable sort
// keeps equal lengths in their order.
void SortDeepestFirst(std::vector<std::u16string>& paths) {
    std::stable_sort(paths.begin(), paths.end(),
                     [](const std::u16string& a, const std::u16string& b) { return a.size() > b.size(); });
}

// The key and the name are both compared ignoring case.
bool SameValue(const RecordedValue& value, std::u16string_view key, std::u16string_view name) {
    return platform::EqualsIgnoreCase(value.key, key) && platform::EqualsIgnoreCase(value.name, name);
}

bool HasValue(const InstallRecord& record, std::u16string_view key, std::u16string_view name) {
    return std::any_of(record.values.begin(), record.values.end(),
                       [&](const RecordedValue& value) { return SameValue(value, key, name); });
}

// What one run created, to be taken away again if a later step fails.
struct Created {
    std::vector<std::u16string> files;
    std::vector<std::u16string> folders;
    std::vector<std::u16string> keys;
    std::vector<RecordedValue> values;

    // Undoes files first, then values, then keys and folders. Keys and folders go in reverse
    // creation order, so children created after their parents go first. Return values are not
    // checked.
    void Undo() const {
        for (auto it = files.rbegin(); it != files.rend(); ++it) {
            DeleteFileW(it->c_str());
        }
        for (const RecordedValue& value : values) {
            platform::UniqueRegistryKey key;
            if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, value.key.c_str(), 0, KEY_SET_VALUE, key.Receive()) ==
                ERROR_SUCCESS) {
                RegDeleteValueW(key.Get(), value.name.c_str());
            }
        }
        for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
            RegDeleteKeyW(HKEY_LOCAL_MACHINE, it->c_str());
        }
        for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
            RemoveDirectoryW(it->c_str());
        }
    }
};

class Applier {
public:
    Applier(InstallRecord& record, std::string& problem) : m_record(record), m_problem(problem) {}

    DWORD Run(const SectionPlan& plan) {
        for (const std::u16string& file : plan.fileRemovals) {
            RemoveFile(file);
        }
        // The snapshot is taken after DelFiles. Files removed there stay removed and unrecorded
        // even if a later step fails.
        InstallRecord before = m_record;
        DWORD status = ERROR_SUCCESS;
        // Stops at the first failing copy. That status also skips DelReg and AddReg below.
        for (std::size_t i = 0; status == ERROR_SUCCESS && i < plan.copies.size(); ++i) {
            status = Copy(plan.copies[i]);
        }
        if (status == ERROR_SUCCESS) {
            for (const RegistryRemoval& removal : plan.registryRemovals) {
                RemoveRegistry(removal);
            }
        }
        for (std::size_t i = 0; status == ERROR_SUCCESS && i < plan.registryWrites.size(); ++i) {
            status = Write(plan.registryWrites[i]);
        }
        if (status != ERROR_SUCCESS) {
            // Only what this call created is undone. Files and registry entries already removed
            // stay removed.
            m_created.Undo();
            m_record = before;
            return status;
        }
        // Removal failures do not stop the run. The first one's status is returned after pruning.
        RemoveEmptyRecordedEntries();
        return m_removalStatus;
    }

private:
    // Only the first removal failure is kept, both as status and as problem text.
    void NoteRemovalFailure(const std::string& what, DWORD status) {
        if (m_removalStatus == ERROR_SUCCESS) {
            m_removalStatus = status;
            m_problem = Failed(what, status);
        }
    }

    void RemoveFile(const std::u16string& file) {
        // The record is compared ignoring case.
        if (!Contains(m_record.files, file)) {
            return; // not installed by the engine: left alone
        }
        // A file that is already gone still counts as removed and leaves the record.
        if (!DeleteFileW(file.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND &&
            GetLastError() != ERROR_PATH_NOT_FOUND) {
            NoteRemovalFailure("deleting " + Narrow(file), GetLastError());
            return;
        }
        Remove(m_record.files, file);
        // m_removed tells RemoveEmptyRecordedEntries which folders and keys to look at.
        m_removed.push_back(file);
    }

    void RemoveRegistry(const RegistryRemoval& removal) {
        if (removal.name) {
            RemoveValue(removal.key, *removal.name);
            return;
        }
        // The key with everything recorded in and below it.
        std::vector<RecordedValue> inside;
        // The matching values are copied out first, because RemoveValue erases from
        // m_record.values while the loop runs.
        std::copy_if(m_record.values.begin(), m_record.values.end(), std::back_inserter(inside),
                     [&](const RecordedValue& value) { return IsWithin(value.key, removal.key); });
        for (const RecordedValue& value : inside) {
            RemoveValue(value.key, value.name);
        }
        std::vector<std::u16string> keys;
        std::copy_if(m_record.keys.begin(), m_record.keys.end(), std::back_inserter(keys),
                     [&](const std::u16string& key) { return IsWithin(key, removal.key); });
        // Deepest first, because RegDeleteKeyW cannot delete a key that still has subkeys.
        SortDeepestFirst(keys);
        for (const std::u16string& key : keys) {
            RemoveKey(key);
        }
    }

    void RemoveValue(const std::u16string& keyPath, const std::u16string& name) {
        // A value not in the record was not created by an install, so it is left alone.
        if (!HasValue(m_record, keyPath, name)) {
            return;
        }
        platform::UniqueRegistryKey key;
        LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_SET_VALUE, key.Receive());
        if (status == ERROR_SUCCESS) {
            status = RegDeleteValueW(key.Get(), name.c_str());
        }
        // A value that is already missing counts as removed.
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
            NoteRemovalFailure("deleting value " + Narrow(name) + " of " + Narrow(keyPath),
                               static_cast<DWORD>(status));
            return;
        }
        std::erase_if(m_record.values,
                      [&](const RecordedValue& value) { return SameValue(value, keyPath, name); });
        // The value's key path goes into m_removed, which makes that key a candidate for pruning.
        m_removed.push_back(keyPath);
    }

    // Removes a recorded key; one that others have put subkeys into stays (and stays recorded).
    void RemoveKey(const std::u16string& key) {
        LSTATUS status = RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str());
        // A key that is already missing is dropped from the record as well.
        if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) {
            Remove(m_record.keys, key);
            m_removed.push_back(key);
        }
    }

    DWORD EnsureFolder(const std::u16string& folder) {
        // Components from the drive on: "C:" is there; each later one is made if missing.
        std::size_t end = folder.find(u'\\');
        while (end != std::u16string::npos) {
            end = folder.find(u'\\', end + 1);
            std::u16string prefix = folder.substr(0, end);
            if (CreateDirectoryW(prefix.c_str(), nullptr)) {
                // Each new folder is logged for rollback and recorded, so pruning after a later
                // removal can delete it.
                m_created.folders.push_back(prefix);
                m_record.folders.push_back(prefix);
            } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
                DWORD status = GetLastError();
                m_problem = Failed("creating folder " + Narrow(prefix), status);
                return status;
            }
        }
        return ERROR_SUCCESS;
    }

    DWORD Copy(const FileCopy& copy) {
        DWORD status = EnsureFolder(copy.folder);
        if (status != ERROR_SUCCESS) {
            return status;
        }
        // Checked before the copy, because afterwards the target always exists.
        bool existed = GetFileAttributesW(copy.target.c_str()) != INVALID_FILE_ATTRIBUTES;
        // FALSE lets the copy overwrite an existing target.
        if (!CopyFileW(copy.source.c_str(), copy.target.c_str(), FALSE)) {
            status = GetLastError();
            m_problem = Failed("copying " + Narrow(copy.source) + " to " + Narrow(copy.target), status);
            return status;
        }
        // A file that was already there is neither rolled back nor recorded, so DelFiles later
        // never deletes it.
        if (!existed && !Contains(m_record.files, copy.target)) {
            m_created.files.push_back(copy.target);
            m_record.files.push_back(copy.target);
        }
        return ERROR_SUCCESS;
    }

    DWORD Write(const ValueWrite& write) {
        std::vector<std::u16string> createdKeys;
        // Keys created before a failure are still logged, so the undo removes them.
        DWORD status = CreateKeyChain(write.key, createdKeys);
        for (const std::u16string& key : createdKeys) {
            m_created.keys.push_back(key);
            m_record.keys.push_back(key);
        }
        if (status != ERROR_SUCCESS) {
            m_problem = Failed("creating key " + Narrow(write.key), status);
            return status;
        }
        // A key-only write is done once the key chain exists.
        if (write.keyOnly) {
            return ERROR_SUCCESS;
        }
        platform::UniqueRegistryKey key;
        status = static_cast<DWORD>(
            RegOpenKeyExW(HKEY_LOCAL_MACHINE, write.key.c_str(), 0, KEY_ALL_ACCESS, key.Receive()));
        if (status == ERROR_SUCCESS) {
            DWORD size = 0;
            // Queried before writing, so that a value that already existed is not recorded as
            // created.
            bool existed = RegQueryValueExW(key.Get(), write.name.c_str(), nullptr, nullptr, nullptr,
                                            &size) == ERROR_SUCCESS;
            status =
                static_cast<DWORD>(RegSetValueExW(key.Get(), write.name.c_str(), 0, write.type,
                                                  write.data.data(), static_cast<DWORD>(write.data.size())));
            key.Reset();
            // A value already in the record is not added twice.
            if (status == ERROR_SUCCESS && !existed && !HasValue(m_record, write.key, write.name)) {
                m_created.values.push_back(RecordedValue{write.key, write.name});
                m_record.values.push_back(RecordedValue{write.key, write.name});
            }
        }
        if (status != ERROR_SUCCESS) {
            m_problem = Failed("writing value " + Narrow(write.name) + " of " + Narrow(write.key), status);
        }
        return status;
    }

    // True when this run removed something at or below `path`.
    bool RemovedWithin(const std::u16string& path) const {
        // Also true when path itself was removed, because IsWithin counts equal paths.
        return std::any_of(m_removed.begin(), m_removed.end(),
                           [&](const std::u16string& removed) { return IsWithin(removed, path); });
    }

    // The folders and keys the engine created around what this run removed, once they hold
    // nothing recorded any more; a folder someone else has put files into stays.
    void RemoveEmptyRecordedEntries() {
        // Works on a copy, because Remove changes m_record.folders while the loop runs.
        std::vector<std::u16string> folders = m_record.folders;
        SortDeepestFirst(folders);
        for (const std::u16string& folder : folders) {
            if (!RemovedWithin(folder)) {
                continue;
            }
            bool holdsFile = std::any_of(m_record.files.begin(), m_record.files.end(),
                                         [&](const std::u16string& file) { return IsWithin(file, folder); });
            // RemoveDirectoryW fails on a folder that still holds unrecorded files, and that
            // folder stays recorded.
            if (!holdsFile && (RemoveDirectoryW(folder.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND)) {
                Remove(m_record.folders, folder);
            }
        }
        std::vector<std::u16string> keys = m_record.keys;
        SortDeepestFirst(keys);
        for (const std::u16string& key : keys) {
            if (!RemovedWithin(key)) {
                continue;
            }
            bool holdsEntry =
                IsWithin(m_record.KeyPath(), key) ||
                std::any_of(m_record.values.begin(), m_record.values.end(),
                            [&](const RecordedValue& value) { return IsWithin(value.key, key); }) ||
                std::any_of(m_record.keys.begin(), m_record.keys.end(), [&](const std::u16string& other) {
                    return other.size() > key.size() && IsWithin(other, key);
                });
            if (!holdsEntry) {
                RemoveKey(key);
            }
        }
    }

    InstallRecord& m_record;
    std::string& m_problem;
    Created m_created;
    std::vector<std::u16string> m_removed; // files, keys and keys of values this run removed
    // Stays ERROR_SUCCESS unless a removal failed.
    DWORD m_removalStatus = ERROR_SUCCESS;
};

} // namespace

DWORD ApplyPlan(const SectionPlan& plan, InstallRecord& record, std::string& problem) {
    // A fresh Applier for each call, so Created and m_removed start empty every time.
    return Applier(record, problem).Run(plan);
}

} // namespace infengine
