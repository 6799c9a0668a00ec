/*
 * Implements the Win32 folder, attribute and search calls over std::filesystem. Each path goes
 * through the process's drive map to a local Linux path, and UNC paths are refused. Missing
 * entries yield ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND depending on whether the parent
 * folder exists. FindFirstFileW reads the whole folder at once, keeps the matches sorted without
 * regard to case in a FindListing handle, and returns the first match. FindNextFileW hands out the
 * rest, and FindClose ends the search. Entries added or removed afterwards are not seen by that
 * search.
 */
#include "platform/files/Directories.h"

#include "platform/files/Handle.h"
#include "platform/files/NtPath.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/Utf16.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::NtPathParts;

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// A path of this computer's drives as a Linux path; other computers' paths are not offered.
DWORD LocalEntry(LPCWSTR path, NtPathParts& parts, fs::path& out) {
    if (path == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    DWORD status = platform::DriveMap::ForThisProcess().ResolveLocal(platform::WideView(path), parts, out);
    // A drive letter the process lacks reads as a missing path.
    if (status == ERROR_INVALID_DRIVE) {
        return ERROR_PATH_NOT_FOUND;
    }
    if (status == ERROR_SUCCESS && parts.kind == NtPathParts::Kind::Unc) {
        return ERROR_NOT_SUPPORTED;
    }
    return status;
}

// The error for an entry that is not there: its folder is missing too, or only the entry.
DWORD MissingEntry(const fs::path& entry) {
    std::error_code error;
    // For C:\a\b.txt the result is ERROR_FILE_NOT_FOUND when C:\a is a folder, and
    // ERROR_PATH_NOT_FOUND when it is not.
    return fs::is_directory(entry.parent_path(), error) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

DWORD AttributesOf(const fs::file_status& status) {
    if (fs::is_directory(status)) {
        return FILE_ATTRIBUTE_DIRECTORY;
    }
    constexpr fs::perms kWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    // An entry is read-only only when nobody has write permission, and a folder is never reported
    // read-only.
    return (status.permissions() & kWrite) == fs::perms::none ? FILE_ATTRIBUTE_READONLY
                                                              : FILE_ATTRIBUTE_NORMAL;
}

// "*" any run of characters, "?" one character; letters A to Z match ignoring case.
bool MatchesPattern(std::u16string_view name, std::u16string_view pattern) {
    // Matching is backtracking: on a mismatch the pattern restarts after the last '*' and that
    // star absorbs one more name character. Tracing "abbc" against "a*c": 'a' matches, and '*' is
    // recorded at name position 1. 'c' fails against each 'b', so the star grows, and 'c' then
    // matches the final 'c'. Literal and '?' matches are tried before '*'.
    std::size_t n = 0, p = 0, starPattern = std::u16string_view::npos, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == u'?' || platform::FoldCase(pattern[p]) == platform::FoldCase(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starPattern = p++;
            starName = n;
        } else if (starPattern != std::u16string_view::npos) {
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so "abc" matches "abc*".
    while (p < pattern.size() && pattern[p] == u'*') {
        ++p;
    }
    return p == pattern.size();
}

void FillFindData(const std::u16string& name, const fs::directory_entry& entry, WIN32_FIND_DATAW& data) {
    data = WIN32_FIND_DATAW{};
    std::error_code error;
    fs::file_status status = entry.status(error);
    data.dwFileAttributes = AttributesOf(status);
    if (!fs::is_directory(status)) {
        // Sizes are filled in only for files; on a failed size query they stay zero.
        std::uintmax_t size = entry.file_size(error);
        if (!error) {
            data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
            data.nFileSizeLow = static_cast<DWORD>(size);
        }
    }
    // The caller keeps names shorter than MAX_PATH, so the terminator fits.
    std::copy(name.begin(), name.end(), data.cFileName);
    data.cFileName[name.size()] = u'\0';
}

// An open listing: the matching entries, found all at once, handed out one by one.
class FindListing : public platform::KernelObject {
public:
    std::vector<std::pair<std::u16string, fs::directory_entry>> entries;
    std::size_t next = 0;
};

BOOL NextEntry(FindListing& listing, WIN32_FIND_DATAW& data) {
    if (listing.next >= listing.entries.size()) {
        return Fail(ERROR_NO_MORE_FILES);
    }
    const auto& [name, entry] = listing.entries[listing.next++];
    FillFindData(name, entry, data);
    // The last error is cleared on success too.
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

} // namespace

BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES) {
    NtPathParts parts;
    fs::path folder;
    DWORD status = LocalEntry(lpPathName, parts, folder);
    std::error_code error;
    // The checks run in order. A drive root is refused first. Then anything already present, even
    // a dangling link, counts as existing. Only after that is the parent's absence reported.
    if (status == ERROR_SUCCESS && parts.components.empty()) {
        status = ERROR_ACCESS_DENIED; // a drive's root
    } else if (status == ERROR_SUCCESS && fs::exists(fs::symlink_status(folder, error))) {
        status = ERROR_ALREADY_EXISTS;
    } else if (status == ERROR_SUCCESS && !fs::is_directory(folder.parent_path(), error)) {
        status = ERROR_PATH_NOT_FOUND;
    } else if (status == ERROR_SUCCESS && !fs::create_directory(folder, error)) {
        status = ERROR_ACCESS_DENIED;
    }
    return status == ERROR_SUCCESS ? TRUE : Fail(status);
}

BOOL RemoveDirectoryW(LPCWSTR lpPathName) {
    NtPathParts parts;
    fs::path folder;
    DWORD status = LocalEntry(lpPathName, parts, folder);
    std::error_code error;
    if (status != ERROR_SUCCESS) {
        return Fail(status);
    }
    // symlink_status is used here, so a link to a folder is not a folder and cannot be removed
    // with this call.
    fs::file_status found = fs::symlink_status(folder, error);
    if (!fs::exists(found)) {
        status = MissingEntry(folder);
    } else if (!fs::is_directory(found)) {
        status = ERROR_ACCESS_DENIED;
    } else if (parts.components.empty()) {
        status = ERROR_ACCESS_DENIED;
    } else if (!fs::is_empty(folder, error)) {
        status = ERROR_DIR_NOT_EMPTY;
    } else if (!fs::remove(folder, error)) {
        status = ERROR_ACCESS_DENIED;
    }
    return status == ERROR_SUCCESS ? TRUE : Fail(status);
}

DWORD GetFileAttributesW(LPCWSTR lpFileName) {
    NtPathParts parts;
    fs::path entry;
    DWORD status = LocalEntry(lpFileName, parts, entry);
    std::error_code error;
    fs::file_status found;
    if (status == ERROR_SUCCESS) {
        // Unlike the folder calls, this follows links and reports what a link points to.
        found = fs::status(entry, error);
        if (!fs::exists(found)) {
            status = MissingEntry(entry);
        }
    }
    if (status != ERROR_SUCCESS) {
        SetLastError(status);
        return INVALID_FILE_ATTRIBUTES;
    }
    SetLastError(ERROR_SUCCESS);
    return AttributesOf(found);
}

BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes) {
    NtPathParts parts;
    fs::path entry;
    DWORD status = LocalEntry(lpFileName, parts, entry);
    std::error_code error;
    if (status == ERROR_SUCCESS && !fs::exists(fs::status(entry, error))) {
        status = MissingEntry(entry);
    }
    if (status == ERROR_SUCCESS) {
        constexpr fs::perms kWrite =
            fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        // Only the read-only bit counts. Setting it removes every write bit, and clearing it
        // restores just the owner's, so 0644 becomes 0444 and then 0644 again.
        if ((dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
            fs::permissions(entry, kWrite, fs::perm_options::remove, error);
        } else {
            fs::permissions(entry, fs::perms::owner_write, fs::perm_options::add, error);
        }
        status = error ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
    }
    return status == ERROR_SUCCESS ? TRUE : Fail(status);
}

HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
    // The wildcards are no characters of a path: only the folder before them is resolved.
    std::u16string_view path = lpFileName != nullptr ? platform::WideView(lpFileName) : std::u16string_view();
    std::size_t slash = path.find_last_of(u"\\/");
    std::u16string folderPath(path.substr(0, slash == std::u16string_view::npos ? 0 : slash + 1));
    std::u16string wanted(path.substr(slash == std::u16string_view::npos ? 0 : slash + 1));
    NtPathParts parts;
    fs::path folder;
    DWORD status = lpFindFileData == nullptr || lpFileName == nullptr || slash == std::u16string_view::npos
                       ? ERROR_INVALID_PARAMETER
                       : LocalEntry(folderPath.c_str(), parts, folder);
    if (status == ERROR_SUCCESS && wanted.empty()) {
        status = ERROR_FILE_NOT_FOUND; // a folder's path names no entry in it
    }
    std::error_code error;
    if (status == ERROR_SUCCESS && !fs::is_directory(folder, error)) {
        status = ERROR_PATH_NOT_FOUND;
    }
    if (status != ERROR_SUCCESS) {
        SetLastError(status);
        return INVALID_HANDLE_VALUE;
    }
    auto listing = std::make_shared<FindListing>();
    // A listing error stops the scan and keeps what was found so far. Names that are not valid
    // UTF-8 or would not fit in cFileName are skipped.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::optional<std::u16string> name = platform::Utf8ToUtf16(it->path().filename().string());
        if (name && name->size() < MAX_PATH && MatchesPattern(*name, wanted)) {
            listing->entries.emplace_back(std::move(*name), *it);
        }
    }
    std::sort(listing->entries.begin(), listing->entries.end(), [](const auto& a, const auto& b) {
        return std::lexicographical_compare(
            a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
            [](char16_t x, char16_t y) { return platform::FoldCase(x) < platform::FoldCase(y); });
    });
    // No match is reported as ERROR_FILE_NOT_FOUND, and no handle is created.
    if (listing->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE handle = platform::InsertHandle(listing);
    if (handle == nullptr) {
        SetLastError(ERROR_TOO_MANY_OPEN_FILES);
        return INVALID_HANDLE_VALUE;
    }
    // The first entry is handed out here, so FindNextFileW starts at the second.
    NextEntry(*listing, *lpFindFileData);
    return handle;
}

BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
    // ObjectAs accepts only listings, so a pipe or device handle is refused.
    std::shared_ptr<FindListing> listing = platform::ObjectAs<FindListing>(hFindFile);
    if (!listing) {
        return Fail(ERROR_INVALID_HANDLE);
    }
    if (lpFindFileData == nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    return NextEntry(*listing, *lpFindFileData);
}

BOOL FindClose(HANDLE hFindFile) {
    // The type is checked first, so FindClose never closes another kind of handle.
    if (!platform::ObjectAs<FindListing>(hFindFile)) {
        return Fail(ERROR_INVALID_HANDLE);
    }
    return CloseHandle(hFindFile);
}
