/*
 * Tidies what an earlier layout left behind and resets the agent file's attributes, ignoring every
 * failure. Both start from the system root; without it they do nothing.
 */
#include "setup/installer/EarlierLayout.h"

#include "platform/files/Directories.h"
#include "platform/files/Files.h"
#include "platform/registry/Registry.h"
#include "platform/win32/WinError.h"
#include "setup/inf/SystemRoot.h"

#include <array>
#include <optional>
#include <string>

namespace setup {
namespace {

constexpr WCHAR kEarlierFolder[] = u"\\SYSTEM32\\VLTTARN";
constexpr std::array<const WCHAR*, 5> kEarlierFiles{u"vtarn.dll", u"vtarn.exe", u"vtarn.hlp", u"vtarnsvc.exe",
                                                    u"vltutil.dll"};
constexpr WCHAR kEarlierKey[] = u"SOFTWARE\\Veltra\\Toolbay\\VLTTARNTL";
constexpr WCHAR kEarlierShortcut[] =
    u"\\PROFILES\\All Users\\Start Menu\\PROGRAMS\\Veltra System Tools\\Veltra Tarn.lnk";
constexpr WCHAR kAgentFile[] = u"\\Program Files\\Veltra\\vtarn\\VTARNSVC.exe";

// SystemRoot of this computer, read with a buffer of `capacityBytes`.
std::optional<std::u16string> SystemRoot(DWORD capacityBytes) {
    std::u16string root;
    // Any status other than success, from opening the key to a bad format, becomes nullopt.
    if (inf::ReadSystemRoot(capacityBytes, root) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return root;
}

} // namespace

void RemoveEarlierLayout() {
    std::optional<std::u16string> root = SystemRoot(1024);
    if (!root) {
        return;
    }
    // "C:\WINNT" gives "C:\WINNT\SYSTEM32\VLTTARN".
    std::u16string folder = *root + kEarlierFolder;
    for (const WCHAR* file : kEarlierFiles) {
        DeleteFileW((folder + u"\\" + file).c_str());
    }
    // The folder goes last, after its files, because only an empty folder can be removed.
    RemoveDirectoryW(folder.c_str());
    platform::UniqueRegistryKey key;
    // The open only checks that the key exists and can be reached before deleting it.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kEarlierKey, 0, KEY_ALL_ACCESS, key.Receive()) == ERROR_SUCCESS) {
        key.Reset();
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kEarlierKey);
    }
    DeleteFileW((*root + kEarlierShortcut).c_str());
}

void ResetAgentAttributes() {
    std::optional<std::u16string> root = SystemRoot(256);
    if (!root) {
        return;
    }
    // Uses just the drive, so "C:\WINNT" gives "C:\Program Files\Veltra\vtarn\VTARNSVC.exe".
    SetFileAttributesW((root->substr(0, 2) + kAgentFile).c_str(), FILE_ATTRIBUTE_NORMAL);
}

} // namespace setup
