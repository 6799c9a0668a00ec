#pragma once
// The global heap: fixed blocks for buffers a driver reads or writes by address. Their
// addresses fit 32 bits, as on the system the programs were written for, so that a request
// record can carry one in a 32-bit field (the health driver's ROM read).
#include "platform/win32/WinTypes.h"

using HGLOBAL = void*;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// A fixed, zero-filled block of `bytes` bytes (at least 1); its handle is its address. Null with
// ERROR_NOT_ENOUGH_MEMORY when it cannot be had, ERROR_INVALID_PARAMETER for other flags.
HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);

// Frees a block of GlobalAlloc (and drops its locks); null for success, the handle itself with
// ERROR_INVALID_HANDLE when it is no block of GlobalAlloc. A null handle does nothing.
HGLOBAL GlobalFree(HGLOBAL hMem);
