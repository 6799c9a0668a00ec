/*
 * Reads the three version values of the CurrentVersion key as text with ReadText, then parses
 * CurrentVersion as "major.minor" and CurrentBuildNumber as a number after the key is closed. A
 * missing value is no registry error here. A missing CurrentVersion fails later as
 * ERROR_BAD_FORMAT, a missing build gives 0, and a missing CSDVersion gives an empty text.
 */
#include "platform/version/Version.h"

#include "platform/registry/Registry.h"
#include "platform/text/Utf16.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace {

constexpr WCHAR kVersionKey[] = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr DWORD kValueCapacity = 256; // characters; every value read here is far shorter

// A REG_SZ value as text without its NUL; a missing value is an empty text.
LSTATUS ReadText(HKEY key, LPCWSTR name, std::u16string& out) {
    WCHAR buffer[kValueCapacity] = {};
    // The buffer starts zeroed and the registry is allowed at most 255 characters, so the last
    // unit stays a NUL and WideView always finds an end.
    DWORD size = sizeof(buffer) - sizeof(WCHAR); // keep room for a closing NUL
    DWORD type = REG_NONE;
    LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
    if (status == ERROR_FILE_NOT_FOUND) {
        out.clear();
        return ERROR_SUCCESS;
    }
    if (status == ERROR_SUCCESS && type != REG_SZ) {
        return ERROR_BAD_FORMAT;
    }
    // Any failing status other than a missing value is returned as it is.
    out = platform::WideView(buffer);
    return status;
}

bool ParseNumber(std::string_view text, DWORD& out) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    // from_chars accepts no sign or spaces, so "10" parses while " 10" or "10 " fails.
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

} // namespace

BOOL GetVersionExW(LPOSVERSIONINFOW lpVersionInformation) {
    if (lpVersionInformation == nullptr ||
        lpVersionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kVersionKey, 0, KEY_QUERY_VALUE, &key);
    std::u16string version, build, servicePack;
    if (status == ERROR_SUCCESS) {
        status = ReadText(key, u"CurrentVersion", version);
        if (status == ERROR_SUCCESS) {
            status = ReadText(key, u"CurrentBuildNumber", build);
        }
        if (status == ERROR_SUCCESS) {
            status = ReadText(key, u"CSDVersion", servicePack);
        }
        RegCloseKey(key);
    }
    std::string text = platform::ToUtf8(version);
    std::size_t dot = text.find('.');
    DWORD major = 0, minor = 0, buildNumber = 0;
    // "10.0" splits at the first dot into major 10 and minor 0; "10.0.1" leaves "0.1" as the minor
    // text, which fails.
    if (status == ERROR_SUCCESS &&
        (dot == std::string::npos || !ParseNumber(std::string_view(text).substr(0, dot), major) ||
         !ParseNumber(std::string_view(text).substr(dot + 1), minor) ||
         (!build.empty() && !ParseNumber(platform::ToUtf8(build), buildNumber)))) {
        status = ERROR_BAD_FORMAT;
    }
    if (status != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(status));
        return FALSE;
    }
    lpVersionInformation->dwMajorVersion = major;
    lpVersionInformation->dwMinorVersion = minor;
    lpVersionInformation->dwBuildNumber = buildNumber;
    lpVersionInformation->dwPlatformId = VER_PLATFORM_WIN32_NT;
    // At most 127 characters, leaving the last of szCSDVersion's 128 for the NUL; the other fields
    // of the record, dwOSVersionInfoSize among them, keep their values.
    std::size_t copied = std::min<std::size_t>(servicePack.size(), 127);
    std::copy_n(servicePack.begin(), copied, lpVersionInformation->szCSDVersion);
    lpVersionInformation->szCSDVersion[copied] = u'\0';
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
