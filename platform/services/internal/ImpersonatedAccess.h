#pragma once
// What a server thread that impersonates its RPC client may do with a service control manager:
// the client's own rights, as the lab's name directory gives them, not the rights of the
// process that serves it.
#include "platform/win32/WinTypes.h"

#include <string_view>

namespace platform::services {

// ERROR_SUCCESS when the thread impersonates nobody, or when its client may open the manager
// of `computer` (null, "" or "." for this computer) with `desiredAccess`: reading for any
// account of the lab, everything else for an administrator of that computer only. Otherwise
// ERROR_ACCESS_DENIED.
DWORD CheckImpersonatedManagerAccess(LPCWSTR computer, DWORD desiredAccess);

} // namespace platform::services
