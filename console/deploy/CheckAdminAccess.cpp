#include "console/deploy/AgentDeployment.h"
#include "platform/services/Service.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"

namespace deploy {

DWORD CheckAdminAccess(LPCWSTR computer) {
    // The same access InstallAgent and RemoveAgent ask for later.
    const platform::UniqueServiceHandle manager(OpenSCManagerW(computer, nullptr, SC_MANAGER_ALL_ACCESS));
    if (manager) {
        return kAdminAccessGranted;
    }
    return GetLastError() == ERROR_ACCESS_DENIED ? kAdminAccessDenied : kAdminAccessUnreachable;
}

} // namespace deploy
