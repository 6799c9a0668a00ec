#pragma once
// The thread's last error, as every failing platform operation leaves it.
#include "platform/win32/WinTypes.h"

DWORD GetLastError();
void SetLastError(DWORD errorCode);
