#pragma once
// The thread's last error, as every failing platform operation leaves it, and the two ways a
// Windows-shaped operation ends with it set.
#include "platform/win32/WinError.h"
#include "platform/win32/WinTypes.h"

DWORD GetLastError();
void SetLastError(DWORD errorCode);

namespace platform {

// Ends an operation that failed: sets the last error to `error` and returns the operation's
// failure value (FALSE, nullptr, INVALID_HANDLE_VALUE, 0, ...).
//   return platform::Fail(ERROR_INVALID_HANDLE, FALSE);
template <class Result> Result Fail(DWORD error, Result failure) {
    SetLastError(error);
    return failure;
}

// Ends an operation with the status its work produced: sets the last error to `status` and
// returns `success` for ERROR_SUCCESS, `failure` for anything else. Both values are computed
// before the call; an operation that must build its result only on success tests the status
// itself and ends with Fail.
template <class Result> Result Finish(DWORD status, Result success, Result failure) {
    SetLastError(status);
    return status == ERROR_SUCCESS ? success : failure;
}

// The BOOL form: TRUE for ERROR_SUCCESS, FALSE otherwise.
inline BOOL Finish(DWORD status) {
    return Finish<BOOL>(status, TRUE, FALSE);
}

} // namespace platform
