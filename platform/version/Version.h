#pragma once
// The operating system's version record. A computer of the lab is a Windows NT computer; its
// version, build and service pack are those its registry holds under
// SOFTWARE\Microsoft\Windows NT\CurrentVersion (CurrentVersion "major.minor",
// CurrentBuildNumber, CSDVersion), which the computer's profile sets.
#include "platform/win32/WinTypes.h"

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize; // 276: the caller sets it
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128]; // the service pack, "" for none
};
using LPOSVERSIONINFOW = OSVERSIONINFOW*;
static_assert(sizeof(OSVERSIONINFOW) == 276);

// Fills the record. FALSE with ERROR_INSUFFICIENT_BUFFER for a size field other than 276; with
// the registry's error when the version cannot be read (ERROR_BAD_NETPATH for a process of no
// computer); with ERROR_INVALID_DATA when the values are not a version.
BOOL GetVersionExW(LPOSVERSIONINFOW lpVersionInformation);
