#pragma once
// Folders and file attributes on this computer's drives (and the host drive): creating and
// removing folders, reading and setting attributes, and listing a folder by pattern. Paths of
// other computers (\\COMPUTER\SHARE\...) are not offered here: ERROR_NOT_SUPPORTED.
#include "platform/files/CreateFile.h"
#include "platform/win32/WinTypes.h"

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

constexpr DWORD MAX_PATH = 260;

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;

// The parent must exist (ERROR_PATH_NOT_FOUND); an existing entry: ERROR_ALREADY_EXISTS.
BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);

// Only an empty folder goes (ERROR_DIR_NOT_EMPTY otherwise); a file: ERROR_ACCESS_DENIED.
BOOL RemoveDirectoryW(LPCWSTR lpPathName);

// FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_READONLY (a file nobody may write), else
// FILE_ATTRIBUTE_NORMAL; INVALID_FILE_ATTRIBUTES with the last error when there is no entry.
DWORD GetFileAttributesW(LPCWSTR lpFileName);

// Only FILE_ATTRIBUTE_READONLY has an effect (it takes away the permission to write); every
// other attribute, FILE_ATTRIBUTE_NORMAL included, makes the entry writable by its owner.
BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes);

// The entries of one folder whose names match the last component of `lpFileName` ("*" and
// "?" wildcards, ignoring case), in the order of their names ignoring case, as NTFS lists them.
// The path is absolute (a relative one: ERROR_INVALID_PARAMETER). No match: INVALID_HANDLE_VALUE
// with ERROR_FILE_NOT_FOUND; no such folder: ERROR_PATH_NOT_FOUND.
// FindNextFileW ends with FALSE and ERROR_NO_MORE_FILES. Names longer than MAX_PATH - 1 are
// left out of the listing rather than cut short.
HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData);
BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData);
BOOL FindClose(HANDLE hFindFile);
