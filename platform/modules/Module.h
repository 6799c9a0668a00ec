#pragma once
// Libraries loaded by name at run time. The libraries of the lab are the ones its computers
// simulate: "CLUSAPI.DLL", the cluster library, exists on a computer whose profile installs it
// (platform/cluster/ClusApi.h). Names are matched ignoring case, with or without ".dll".
#include "platform/win32/WinTypes.h"

using FARPROC = void (*)();

// A handle of the library; null with ERROR_MOD_NOT_FOUND when the computer does not have it.
HMODULE LoadLibraryW(LPCWSTR lpLibFileName);

// The entry point `lpProcName` of the library; null with ERROR_PROC_NOT_FOUND when the library
// does not export it, ERROR_INVALID_HANDLE for a handle LoadLibraryW did not give.
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);

// Unloads the library; its entry points are not to be called any more.
BOOL FreeLibrary(HMODULE hLibModule);
