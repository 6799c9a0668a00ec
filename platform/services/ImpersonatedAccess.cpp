/*
 * Decides whether the RPC client being impersonated may open a service control manager with the
 * requested rights. A call with no impersonated client is allowed. An unknown account or computer
 * is denied. Read-only rights are granted to any known account, and all other rights require the
 * account to administer the named computer.
 */
#include "platform/services/internal/ImpersonatedAccess.h"

#include "platform/lab/LabDirectory.h"
#include "platform/rpc/ServerCall.h"
#include "platform/services/Service.h"
#include "platform/text/Utf16.h"
#include "platform/win32/WinError.h"

namespace platform::services {
namespace {

constexpr DWORD kGenericRead = 0x80000000;
constexpr DWORD kReadAccess =
    SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE | SC_MANAGER_QUERY_LOCK_STATUS | kGenericRead;

} // namespace

DWORD CheckImpersonatedManagerAccess(LPCWSTR computer, DWORD desiredAccess) {
    const rpc::ClientIdentity* client = rpc::ImpersonatedClient();
    if (client == nullptr) {
        return ERROR_SUCCESS;
    }
    std::shared_ptr<const lab::LabNetwork> network = lab::Network();
    const lab::AccountDef* account = network ? network->FindAccount(ToUtf8(client->account)) : nullptr;
    lab::ComputerAddress address;
    if (account == nullptr || lab::FindComputer(WideView(computer), address) != ERROR_SUCCESS) {
        return ERROR_ACCESS_DENIED;
    }
    // For example, SC_MANAGER_CONNECT alone passes the mask test. Any bit outside kReadAccess
    // requires Administers to return true.
    if ((desiredAccess & ~kReadAccess) == 0 || network->Administers(*account, ToUtf8(address.name))) {
        return ERROR_SUCCESS;
    }
    return ERROR_ACCESS_DENIED;
}

} // namespace platform::services
