/*
 * Keeps one last-error value for each thread, starting at 0.
 */
#include "platform/win32/LastError.h"

namespace {
thread_local DWORD t_lastError = 0;
}

DWORD GetLastError() {
    return t_lastError;
}

void SetLastError(DWORD errorCode) {
    t_lastError = errorCode;
}
