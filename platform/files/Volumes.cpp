/*
 * Answers the Win32 drive and volume queries from the disks of the computer this process runs on,
 * which OwnDisks provides afresh on each call. Root paths go through DriveOfRoot, which reads at
 * most four characters and looks the letter up among the computer's drives. The resulting
 * DriveView supplies the type, readiness, label, file system and disk of the drive. Drive lists
 * come out in letter order.
 */
#include "platform/files/Volumes.h"

#include "platform/storage/ComputerDisks.h"
#include "platform/win32/LastError.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

using platform::storage::ComputerDisks;
using platform::storage::DriveType;
using platform::storage::DriveView;

namespace {

constexpr DWORD kMaximumComponentLength = 255;
constexpr DWORD FILE_CASE_SENSITIVE_SEARCH = 0x00000001;
constexpr DWORD FILE_CASE_PRESERVED_NAMES = 0x00000002;
constexpr DWORD FILE_UNICODE_ON_DISK = 0x00000004;
constexpr DWORD FILE_PERSISTENT_ACLS = 0x00000008;
constexpr DWORD FILE_FILE_COMPRESSION = 0x00000010;

// Counts up to a NUL but never past `limit`, so a caller checking a short fixed form learns only
// whether the text is longer, without reading the rest.
std::size_t BoundedLength(LPCWSTR text, std::size_t limit) {
    std::size_t length = 0;
    while (length < limit && text[length] != 0) {
        ++length;
    }
    return length;
}

bool IsLetter(WCHAR c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// "X:\" (and "X:" where `bareAllowed`): the drive of this computer, or null.
const DriveView* DriveOfRoot(const ComputerDisks* disks, LPCWSTR root, bool bareAllowed) {
    if (disks == nullptr || root == nullptr) {
        return nullptr;
    }
    // At most four characters are read: "C:\" gives 3 and is rooted, "C:" gives 2, and "C:\a"
    // gives 4, which matches neither form.
    std::u16string_view path(root, BoundedLength(root, 4));
    bool rooted = path.size() == 3 && path[2] == u'\\';
    bool bare = bareAllowed && path.size() == 2;
    if (!(rooted || bare) || !IsLetter(path[0]) || path[1] != u':') {
        return nullptr;
    }
    return disks->FindDrive(path[0]);
}

bool IsRootPath(LPCWSTR root) {
    if (root == nullptr) {
        return false;
    }
    std::u16string_view path(root, BoundedLength(root, 4));
    return path.size() == 3 && IsLetter(path[0]) && path[1] == u':' && path[2] == u'\\';
}

// Drives come out in letter order, whatever order the computer keeps them in.
std::vector<char> SortedLetters(const ComputerDisks& disks) {
    std::vector<char> letters;
    for (const DriveView& view : disks.Drives()) {
        letters.push_back(view.drive->letter);
    }
    std::sort(letters.begin(), letters.end());
    return letters;
}

// Copies `text` and its NUL into a buffer of `capacity` characters; false (nothing written) when
// it does not fit.
bool CopyText(std::u16string_view text, LPWSTR buffer, DWORD capacity) {
    if (buffer == nullptr || text.size() + 1 > capacity) {
        return false;
    }
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return true;
}

// NTFS adds case-sensitive search, persistent ACLs and compression to the case-preserved Unicode
// names that every other file system reports.
DWORD FileSystemFlags(const std::string& fileSystem) {
    if (fileSystem == "NTFS") {
        return FILE_CASE_SENSITIVE_SEARCH | FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK |
               FILE_PERSISTENT_ACLS | FILE_FILE_COMPRESSION;
    }
    return FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK;
}

std::u16string Widen(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

} // namespace

DWORD GetLogicalDriveStringsW(DWORD nBufferLength, LPWSTR lpBuffer) {
    // A null buffer with length 0 is a size query and goes on to the length check.
    if (lpBuffer == nullptr && nBufferLength != 0) {
        return platform::Fail<DWORD>(ERROR_INVALID_PARAMETER, 0);
    }
    std::shared_ptr<const ComputerDisks> disks = platform::storage::OwnDisks();
    std::u16string list;
    if (disks) {
        for (char letter : SortedLetters(*disks)) {
            list += {static_cast<char16_t>(letter), u':', u'\\', u'\0'};
        }
    }
    // Each drive adds four characters: with drives C and D the list holds 8, so 9 are needed and 8
    // are returned.
    DWORD needed = static_cast<DWORD>(list.size() + 1);
    if (nBufferLength < needed) {
        // A buffer that is too small is not a failure: the last error is cleared and the needed
        // length returned, with nothing written.
        SetLastError(ERROR_SUCCESS);
        return needed;
    }
    std::copy(list.begin(), list.end(), lpBuffer);
    lpBuffer[list.size()] = 0;
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(list.size());
}

UINT GetDriveTypeW(LPCWSTR lpRootPathName) {
    std::shared_ptr<const ComputerDisks> disks = platform::storage::OwnDisks();
    // The bare form "C:" is accepted here as well as "C:\"; a null path gives no drive.
    const DriveView* view = DriveOfRoot(disks.get(), lpRootPathName, true);
    if (view == nullptr) {
        return DRIVE_NO_ROOT_DIR;
    }
    switch (view->drive->type) {
    case DriveType::Fixed:
        return DRIVE_FIXED;
    case DriveType::Removable:
        return DRIVE_REMOVABLE;
    case DriveType::CdRom:
        return DRIVE_CDROM;
    case DriveType::Remote:
        return DRIVE_REMOTE;
    case DriveType::RamDisk:
        return DRIVE_RAMDISK;
    }
    return DRIVE_UNKNOWN;
}

BOOL GetVolumeInformationW(LPCWSTR lpRootPathName, LPWSTR lpVolumeNameBuffer, DWORD nVolumeNameSize,
                           LPDWORD lpVolumeSerialNumber, LPDWORD lpMaximumComponentLength,
                           LPDWORD lpFileSystemFlags, LPWSTR lpFileSystemNameBuffer,
                           DWORD nFileSystemNameSize) {
    // Only the rooted form is taken, and it is checked before the drive is looked up, so "C:"
    // gives ERROR_INVALID_NAME while a missing "Q:\" gives ERROR_PATH_NOT_FOUND.
    if (!IsRootPath(lpRootPathName)) {
        return platform::Fail(ERROR_INVALID_NAME, FALSE);
    }
    if ((lpVolumeNameBuffer == nullptr && nVolumeNameSize != 0) ||
        (lpFileSystemNameBuffer == nullptr && nFileSystemNameSize != 0)) {
        return platform::Fail(ERROR_INVALID_PARAMETER, FALSE);
    }
    std::shared_ptr<const ComputerDisks> disks = platform::storage::OwnDisks();
    const DriveView* view = DriveOfRoot(disks.get(), lpRootPathName, false);
    if (view == nullptr) {
        return platform::Fail(ERROR_PATH_NOT_FOUND, FALSE);
    }
    DriveType type = view->drive->type;
    // A fixed drive has media when its disk is ready; removable and CD-ROM drives never do here;
    // remote drives and RAM disks always do.
    bool hasMedia =
        type == DriveType::Fixed ? view->ready : type != DriveType::Removable && type != DriveType::CdRom;
    if (!hasMedia) {
        return platform::Fail(ERROR_NOT_READY, FALSE);
    }
    std::u16string label = Widen(view->drive->label);
    std::u16string fileSystem = Widen(view->fileSystem);
    // Both sizes are checked before either buffer is written, so a failure leaves both untouched;
    // a 5-character label needs a buffer of 6.
    if ((lpVolumeNameBuffer != nullptr && label.size() + 1 > nVolumeNameSize) ||
        (lpFileSystemNameBuffer != nullptr && fileSystem.size() + 1 > nFileSystemNameSize)) {
        return platform::Fail(ERROR_BAD_LENGTH, FALSE);
    }
    if (lpVolumeNameBuffer != nullptr) {
        CopyText(label, lpVolumeNameBuffer, nVolumeNameSize);
    }
    if (lpFileSystemNameBuffer != nullptr) {
        CopyText(fileSystem, lpFileSystemNameBuffer, nFileSystemNameSize);
    }
    if (lpVolumeSerialNumber != nullptr) {
        // A drive without a disk uses signature 0. Multiplying by 0x00010001 puts the partition
        // number into both halves: signature 0x12345678 with partition 2 gives 0x1236567A.
        DWORD signature = view->disk != nullptr ? view->disk->signature : 0;
        *lpVolumeSerialNumber = signature ^ (view->partitionNumber * 0x00010001u);
    }
    if (lpMaximumComponentLength != nullptr) {
        *lpMaximumComponentLength = kMaximumComponentLength;
    }
    if (lpFileSystemFlags != nullptr) {
        *lpFileSystemFlags = FileSystemFlags(view->fileSystem);
    }
    return platform::Finish(ERROR_SUCCESS);
}

DWORD QueryDosDeviceW(LPCWSTR lpDeviceName, LPWSTR lpTargetPath, DWORD ucchMax) {
    if (lpTargetPath == nullptr && ucchMax != 0) {
        return platform::Fail<DWORD>(ERROR_INVALID_PARAMETER, 0);
    }
    std::shared_ptr<const ComputerDisks> disks = platform::storage::OwnDisks();
    std::u16string answer; // the multi-string without its final NUL
    if (lpDeviceName == nullptr) {
        // Every MS-DOS device name the computer has: its drives.
        if (disks) {
            for (char letter : SortedLetters(*disks)) {
                answer += {static_cast<char16_t>(letter), u':', u'\0'};
            }
        }
    } else {
        // Reading three characters tells "C:" apart from "C:\" or a longer name; only a name of
        // exactly two characters is looked up.
        std::u16string_view name(lpDeviceName, BoundedLength(lpDeviceName, 3));
        const DriveView* view = name.size() == 2 ? DriveOfRoot(disks.get(), lpDeviceName, true) : nullptr;
        // An empty device path, whether the drive is missing or DevicePath gives none for it, is
        // reported as not found.
        std::u16string path = view != nullptr ? disks->DevicePath(*view) : u"";
        if (path.empty()) {
            return platform::Fail<DWORD>(ERROR_FILE_NOT_FOUND, 0);
        }
        answer = path + u'\0';
    }
    // The count includes both NULs: "\Device\Harddisk0\Partition1", 28 characters, stores 30.
    // Unlike GetLogicalDriveStringsW, a buffer that is too small fails and returns no length.
    DWORD stored = static_cast<DWORD>(answer.size() + 1);
    if (stored > ucchMax) {
        return platform::Fail<DWORD>(ERROR_INSUFFICIENT_BUFFER, 0);
    }
    std::copy(answer.begin(), answer.end(), lpTargetPath);
    lpTargetPath[answer.size()] = 0;
    SetLastError(ERROR_SUCCESS);
    return stored;
}
