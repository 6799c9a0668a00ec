#include "agent/endpoint/AccessCheck.h"

#include "platform/rpc/Rpc.h"
#include "platform/services/Service.h"
#include "platform/win32/WinError.h"

namespace agent {

RPC_STATUS CheckClientAccess(handle_t binding) {
    if (RpcImpersonateClient(binding) != RPC_S_OK) {
        return ERROR_ACCESS_DENIED;
    }
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    RpcRevertToSelf();
    if (manager == nullptr) {
        return ERROR_ACCESS_DENIED;
    }
    CloseServiceHandle(manager);
    return RPC_S_OK;
}

} // namespace agent
