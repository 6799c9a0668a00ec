#pragma once
// Child processes: starting a program of this computer (or of the host drive) with a command
// line, waiting for it through the platform clock and reading its exit code. The child is a
// real process that inherits this process's environment, so it runs on the same computer.
#include "platform/files/Handle.h"
#include "platform/win32/Security.h"
#include "platform/win32/WinTypes.h"

constexpr DWORD NORMAL_PRIORITY_CLASS = 0x00000020;
constexpr DWORD CREATE_NO_WINDOW = 0x08000000;

constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;
constexpr WORD SW_HIDE = 0;
constexpr WORD SW_SHOWNORMAL = 1;

constexpr DWORD STILL_ACTIVE = 259;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

struct STARTUPINFOW {
    DWORD cb; // sizeof(STARTUPINFOW)
    LPWSTR lpReserved;
    LPWSTR lpDesktop;
    LPWSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
using LPSTARTUPINFOW = STARTUPINFOW*;

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

// Starts `lpApplicationName` (an NT path), or without it the program the first word of
// `lpCommandLine` names, found as the system finds it: a word with a folder is a path; a bare
// name is looked for in the folder of the calling program, the current folder and then the
// folders of PATH, as written and with or without ".exe". The command line is split into the
// child's arguments by the usual rules (blanks separate, double quotes group, backslashes
// escape only a quote). Windows are never shown, so the show-window request and the priority
// class have no effect; an environment block of the caller's own is not offered
// (ERROR_NOT_SUPPORTED). Failures: ERROR_FILE_NOT_FOUND (no such program),
// ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED (not a program that can run),
// ERROR_INVALID_PARAMETER. A child ended by a signal exits with 128 + the signal's number.
BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                    LPSECURITY_ATTRIBUTES lpProcessAttributes, LPSECURITY_ATTRIBUTES lpThreadAttributes,
                    BOOL bInheritHandles, DWORD dwCreationFlags, LPVOID lpEnvironment,
                    LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                    LPPROCESS_INFORMATION lpProcessInformation);

// Waits (in program time, VTARN_TIME_SCALE) until the process of `hHandle` has ended:
// WAIT_OBJECT_0, WAIT_TIMEOUT, or WAIT_FAILED with the last error for a handle that is no
// process.
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);

// STILL_ACTIVE while the process runs, then its exit code.
BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
