#pragma once
// MultiByteToWideChar: single-byte texts of the system's ANSI code page (Windows-1252, as on a
// Western NT 4.0 installation) to UTF-16.
#include "platform/win32/WinTypes.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;

constexpr DWORD MB_PRECOMPOSED = 0x00000001;
constexpr DWORD MB_COMPOSITE = 0x00000002;
constexpr DWORD MB_USEGLYPHCHARS = 0x00000004;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;

// Converts `cbMultiByte` bytes (-1: up to and including the NUL) into at most `cchWideChar`
// characters; with `cchWideChar` 0 it only counts them. Returns the characters written (or
// needed), 0 on failure: ERROR_INVALID_PARAMETER (a code page other than CP_ACP or 1252, a null
// or empty input, a null output with room), ERROR_INVALID_FLAGS, ERROR_INSUFFICIENT_BUFFER
// (nothing is written past `cchWideChar`), ERROR_NO_UNICODE_TRANSLATION for one of the five
// bytes the code page leaves undefined when MB_ERR_INVALID_CHARS asks for it.
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar);
