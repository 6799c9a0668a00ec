#pragma once
// The drives of the computer a process runs on, as its machine profile lists them ([[drive]]):
// their root paths, their types, their file systems and the devices behind them. The host
// drive Z: (the Linux file system, platform/files/NtPath.h) is not one of the computer's drives
// and is not listed.
#include "platform/win32/WinTypes.h"

constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;
constexpr UINT DRIVE_CDROM = 5;
constexpr UINT DRIVE_RAMDISK = 6;

// The root paths "C:\" ... one after another, each NUL-terminated, an extra NUL at the end.
// Returns the characters written without the final NUL; when nBufferLength is too small,
// nothing is written and the result is the length needed with the final NUL. 0 with the last
// error set on a failure (ERROR_INVALID_PARAMETER for a null buffer with a length).
DWORD GetLogicalDriveStringsW(DWORD nBufferLength, LPWSTR lpBuffer);

// The type of the drive of root path "X:\" (or "X:"); DRIVE_NO_ROOT_DIR for a path that is no
// drive of the computer, and for a null path (there is no current directory).
UINT GetDriveTypeW(LPCWSTR lpRootPathName);

// The volume of root path "X:\": its label, serial number, longest file name, file system flags
// and file system name; every out parameter may be null (with its size 0 for the buffers).
// ERROR_INVALID_NAME for a path that is not a root path, ERROR_PATH_NOT_FOUND for a drive the
// computer does not have, ERROR_NOT_READY when the drive's disk does not answer, ERROR_BAD_LENGTH
// when a text does not fit its buffer with its NUL (nothing is written then).
BOOL GetVolumeInformationW(LPCWSTR lpRootPathName, LPWSTR lpVolumeNameBuffer, DWORD nVolumeNameSize,
                           LPDWORD lpVolumeSerialNumber, LPDWORD lpMaximumComponentLength,
                           LPDWORD lpFileSystemFlags, LPWSTR lpFileSystemNameBuffer,
                           DWORD nFileSystemNameSize);

// The device behind MS-DOS device name "X:" as a multi-string (one path, its NUL, a second
// NUL): "\Device\Harddisk<n>\Partition<m>" for a fixed drive, with n the disk's number on
// this computer (the local disk 0, the shared disks from 1 in the order the profile's drives
// first name them). Returns the characters stored, both NULs included; 0 with
// ERROR_FILE_NOT_FOUND for a name that is not a drive of the computer, ERROR_INSUFFICIENT_BUFFER
// when the text does not fit ucchMax characters.
DWORD QueryDosDeviceW(LPCWSTR lpDeviceName, LPWSTR lpTargetPath, DWORD ucchMax);
