/*
 * Decides whether an RPC caller is served by trying, as that caller, to open the service control
 * manager with all access.
 */
#include "agent/endpoint/AccessCheck.h"

#include "platform/rpc/Rpc.h"
#include "platform/services/Service.h"
#include "platform/win32/WinError.h"

namespace agent {

RPC_STATUS CheckClientAccess(handle_t binding) {
    if (RpcImpersonateClient(binding) != RPC_S_OK) {
        return ERROR_ACCESS_DENIED;
    }
    const platform::UniqueServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    RpcRevertToSelf();
    return manager ? RPC_S_OK : ERROR_ACCESS_DENIED;
}

} // namespace agent
