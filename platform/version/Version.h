#pragma once
// The version record of the computer this process runs on, as the computer's registry states it
// (SOFTWARE\Microsoft\Windows NT\CurrentVersion: CurrentVersion, CurrentBuildNumber,
// CSDVersion). Every computer of the lab is a Windows NT computer.
#include "platform/win32/WinTypes.h"

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize; // set by the caller to sizeof(OSVERSIONINFOW)
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};
using LPOSVERSIONINFOW = OSVERSIONINFOW*;

// ERROR_INVALID_PARAMETER for a null record or a wrong dwOSVersionInfoSize; the registry's
// errors when the computer's version key cannot be read; ERROR_BAD_FORMAT when CurrentVersion is
// not "major.minor".
BOOL GetVersionExW(LPOSVERSIONINFOW lpVersionInformation);
