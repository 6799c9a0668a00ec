#pragma once
// Child processes and anonymous pipes. A child is a real Linux process, found as CreateProcessW
// finds a program: the first word of the command line, ".exe" added when it has no extension,
// looked for in the folders of the search path (a computer's own tools lie in its system
// folder, which the computer puts first in the PATH it gives its processes). Names are matched
// ignoring case. The child gets the rest of the command line as its arguments, split as a C
// program's start-up code splits them. Each child runs in a process group of its own, so that
// TerminateProcess also ends what the child started.
#include "platform/files/Handle.h"
#include "platform/win32/Security.h"
#include "platform/win32/WinTypes.h"

// Creation flags and start-up flags.
constexpr DWORD NORMAL_PRIORITY_CLASS = 0x00000020;
constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;
constexpr DWORD STARTF_USESTDHANDLES = 0x00000100;
constexpr WORD SW_HIDE = 0;
constexpr WORD SW_SHOW = 5;

// GetExitCodeProcess of a process that still runs.
constexpr DWORD STILL_ACTIVE = 259;

// WaitForSingleObject's outcomes (WAIT_TIMEOUT is in WinError.h).
constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

struct STARTUPINFOW {
    DWORD cb; // 68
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

// The size the programs put into STARTUPINFOW::cb: the record's size on the 32-bit system.
constexpr DWORD kStartupInfoSize = 68;

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

// An anonymous pipe: the read end and the write end, each inheritable when the attributes say
// so. ReadFile on the read end returns what was written; once every write end is closed (in
// this process and in its children) it fails with ERROR_BROKEN_PIPE. WriteFile after the read
// end has gone fails with ERROR_NO_DATA. nSize is a hint and may be 0.
BOOL CreatePipe(PHANDLE hReadPipe, PHANDLE hWritePipe, LPSECURITY_ATTRIBUTES lpPipeAttributes, DWORD nSize);

// Starts the program lpApplicationName names, else the one the command line's first word names
// (see above), with the command line's words as its arguments. Only what the lab can do is
// offered: no new console, no other environment or directory than the caller's
// (ERROR_INVALID_PARAMETER otherwise). With STARTF_USESTDHANDLES and bInheritHandles, the
// child's standard input, output and error are the given handles when they are inheritable
// pipe ends, anything else the null device; without STARTF_USESTDHANDLES the child shares the
// caller's standard handles, as a console program shares its console. ERROR_FILE_NOT_FOUND when the program
// cannot be found, ERROR_ACCESS_DENIED when it cannot be run, ERROR_BAD_EXE_FORMAT when it is not a program.
BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                    LPSECURITY_ATTRIBUTES lpProcessAttributes, LPSECURITY_ATTRIBUTES lpThreadAttributes,
                    BOOL bInheritHandles, DWORD dwCreationFlags, LPVOID lpEnvironment,
                    LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                    LPPROCESS_INFORMATION lpProcessInformation);

// Waits until the process behind `hHandle` has ended, at most dwMilliseconds of program time
// (INFINITE: no limit): WAIT_OBJECT_0 or WAIT_TIMEOUT; WAIT_FAILED with ERROR_INVALID_HANDLE
// for a handle that is not a process.
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);

// Ends the process and every process it started; its exit code becomes uExitCode.
BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode);

// STILL_ACTIVE while it runs; then its exit status (128 + the signal's number for a process a
// signal ended, unless TerminateProcess gave it a code).
BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
