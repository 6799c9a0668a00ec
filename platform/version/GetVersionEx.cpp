/*
 * Fills an OSVERSIONINFOW from the CurrentVersion registry key. ReadVersion reads CurrentVersion
 * as "major.minor", CurrentBuildNumber as a bare number and CSDVersion as text, each through
 * ReadText. The record is built in a local copy and copied to the caller only when every step
 * succeeds. A failure therefore leaves the caller's record as it was and sets the last error to
 * the failing status.
 */
#include "platform/version/Version.h"

#include "platform/registry/Registry.h"
#include "platform/text/WideString.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"

#include <charconv>
#include <cstring>
#include <string>
#include <vector>

namespace {

const WCHAR kCurrentVersionKey[] = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// A REG_SZ value of `key` into `text` (`capacity` characters with its NUL), cut to fit.
LSTATUS ReadText(HKEY key, LPCWSTR name, WCHAR* text, DWORD capacity) {
    DWORD type = 0;
    DWORD size = 0;
    LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    if (type != REG_SZ) {
        return ERROR_INVALID_DATA;
    }
    // One extra zeroed unit beyond the reported size, so a value stored without its NUL still ends
    // in one; BoundedLength then stops at the first NUL inside the data.
    std::vector<WCHAR> value(size / sizeof(WCHAR) + 1, u'\0');
    status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(value.data()), &size);
    if (status == ERROR_SUCCESS) {
        platform::CopyText(
            text, capacity,
            std::u16string_view(value.data(), platform::BoundedLength(value.data(), size / sizeof(WCHAR))));
    }
    return status;
}

// Decimal digits of `text` from `position` into `value`; the position after them.
bool ParseNumber(const std::u16string& text, std::size_t& position, DWORD& value) {
    std::string digits;
    // At most 10 digits, the length of the largest DWORD; a 10-digit value above 4294967295 makes
    // from_chars report out of range, and an empty run of digits also fails.
    while (position < text.size() && text[position] >= u'0' && text[position] <= u'9' && digits.size() < 10) {
        digits += static_cast<char>(text[position++]);
    }
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return !digits.empty() && error == std::errc() && end == digits.data() + digits.size();
}

LSTATUS ReadVersion(HKEY key, OSVERSIONINFOW& info) {
    WCHAR text[32] = {};
    LSTATUS status = ReadText(key, u"CurrentVersion", text, 32);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    std::u16string version = text;
    std::size_t position = 0;
    // "6.3" passes with major 6 and minor 3, while "6", "6.", "6.3.1" and "6.x" fail.
    if (!ParseNumber(version, position, info.dwMajorVersion) || position >= version.size() ||
        version[position++] != u'.' || !ParseNumber(version, position, info.dwMinorVersion) ||
        position != version.size()) {
        return ERROR_INVALID_DATA;
    }
    status = ReadText(key, u"CurrentBuildNumber", text, 32);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    std::u16string build = text;
    position = 0;
    if (!ParseNumber(build, position, info.dwBuildNumber) || position != build.size()) {
        return ERROR_INVALID_DATA;
    }
    // No CSDVersion: no service pack.
    status = ReadText(key, u"CSDVersion", info.szCSDVersion, 128);
    if (status == ERROR_FILE_NOT_FOUND) {
        info.szCSDVersion[0] = u'\0';
        return ERROR_SUCCESS;
    }
    return status;
}

} // namespace

BOOL GetVersionExW(LPOSVERSIONINFOW lpVersionInformation) {
    if (lpVersionInformation == nullptr ||
        lpVersionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    info.dwPlatformId = VER_PLATFORM_WIN32_NT;
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kCurrentVersionKey, 0, KEY_READ, &key);
    if (status == ERROR_SUCCESS) {
        status = ReadVersion(key, info);
        RegCloseKey(key);
    }
    if (status != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(status));
        return FALSE;
    }
    // Reached only once every value has been read, so the caller's record is replaced as a whole,
    // dwOSVersionInfoSize included.
    std::memcpy(lpVersionInformation, &info, sizeof(info));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
