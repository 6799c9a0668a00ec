// The callers' side of the service control manager: every handle stands for a handle of the
// computer's ntnode and keeps the connection to it; every request carries this process's proof.
#include "platform/services/Service.h"

#include "platform/lab/NodeConnection.h"
#include "platform/services/ScmWire.h"
#include "platform/services/internal/ImpersonatedAccess.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/Utf16.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"

#include <memory>
#include <mutex>
#include <set>

// One open handle holds three things. Its ntnode connection is shared with every handle opened
// through the same manager, so the connection lives until the last of them closes. remote is the
// number ntnode gave the handle. manager tells which kind it is, and Find checks that so a service
// handle is refused where a manager is needed, and the reverse.
struct SC_HANDLE__ {
    std::shared_ptr<platform::lab::NodeConnection> connection;
    std::uint64_t remote = 0;
    bool manager = false;
};

namespace {

namespace wire = platform::wire;
namespace scmwire = platform::scmwire;

// Built once on first use as a function-local static, initialized thread-safely, and shared by
// every call in this file.
const RPC_CLIENT_INTERFACE& ScmInterface() {
    static const RPC_CLIENT_INTERFACE kScm = platform::lab::ClientInterface(scmwire::kInterfaceId);
    return kScm;
}

// The handles this process holds, so that a stale or made-up one is refused, not followed.
std::mutex g_handlesMutex;
// Holds the raw pointers that Keep released from their unique_ptr. Being in this set is what makes
// a pointer a valid handle, and CloseServiceHandle takes ownership back out of it.
std::set<SC_HANDLE> g_handles;

SC_HANDLE Keep(std::unique_ptr<SC_HANDLE__> object) {
    std::lock_guard lock(g_handlesMutex);
    // Ownership passes from the unique_ptr to the set here; from now on only CloseServiceHandle
    // deletes the object.
    SC_HANDLE handle = object.release();
    g_handles.insert(handle);
    return handle;
}

// The handle's object while it is open (the caller must not close it meanwhile, as on NT).
SC_HANDLE__* Find(SC_HANDLE handle, bool manager) {
    std::lock_guard lock(g_handlesMutex);
    // The set is checked before handle is dereferenced, so a made-up pointer is never read.
    return g_handles.count(handle) != 0 && handle->manager == manager ? handle : nullptr;
}

// What a failed call to the computer means to the caller: a computer that is not there is an
// unavailable server.
DWORD CallFailure(DWORD status) {
    // For example, an unreachable computer becomes RPC_S_SERVER_UNAVAILABLE, while any other
    // failure status is returned as it stands.
    return platform::lab::IsUnreachable(status) ? static_cast<DWORD>(RPC_S_SERVER_UNAVAILABLE) : status;
}

// One call: a fresh proof in `request.proof`, the request, the manager's answer in `reply`.
// Returns the failure of the call itself, or the manager's status.
template <class Request, class Reply>
DWORD Call(platform::lab::NodeConnection& connection, std::uint32_t opnum, Request& request, Reply& reply) {
    // A fresh proof is made for every request, and if it cannot be made the request is never sent.
    RPC_STATUS status = connection.Prove(request.proof);
    if (status == RPC_S_OK) {
        status = connection.Call(ScmInterface(), opnum, request, reply);
    }
    return status != RPC_S_OK ? CallFailure(static_cast<DWORD>(status)) : reply.status;
}

SC_HANDLE FinishHandle(DWORD status, std::unique_ptr<SC_HANDLE__> object) {
    // Last error is set on success too, to ERROR_SUCCESS. On failure the object, with whatever
    // handle the reply carried, is destroyed instead of kept.
    SetLastError(status);
    return status == ERROR_SUCCESS ? Keep(std::move(object)) : nullptr;
}

std::vector<std::u16string> MultiString(LPCWSTR list) {
    std::vector<std::u16string> strings;
    // Each step moves past an entry by its length plus its NUL, and the loop stops at the empty
    // entry, or at once on null. For example, "a\0bc\0\0" gives "a" and "bc".
    for (LPCWSTR entry = list; entry != nullptr && *entry != u'\0'; entry += strings.back().size() + 1) {
        strings.emplace_back(platform::WideView(entry));
    }
    return strings;
}

} // namespace

SC_HANDLE OpenSCManagerW(LPCWSTR lpMachineName, LPCWSTR lpDatabaseName, DWORD dwDesiredAccess) {
    std::u16string_view database = platform::WideView(lpDatabaseName);
    // Case does not matter, so "servicesactive" is accepted.
    if (!database.empty() && !platform::EqualsIgnoreCase(database, u"ServicesActive")) {
        return platform::Fail(ERROR_DATABASE_DOES_NOT_EXIST, nullptr);
    }
    // This is checked before any connection is opened, so a refused impersonating caller causes no
    // call to the computer.
    if (DWORD refused = platform::services::CheckImpersonatedManagerAccess(lpMachineName, dwDesiredAccess);
        refused != ERROR_SUCCESS) {
        SetLastError(refused);
        return nullptr;
    }
    auto object = std::make_unique<SC_HANDLE__>();
    object->connection = std::make_shared<platform::lab::NodeConnection>();
    object->manager = true;
    // A failure to reach the computer is mapped like a failed call, so unreachable becomes
    // RPC_S_SERVER_UNAVAILABLE.
    DWORD status = object->connection->Open(platform::WideView(lpMachineName));
    if (status != ERROR_SUCCESS) {
        return platform::Fail(CallFailure(status), nullptr);
    }
    scmwire::OpenManagerRequest request;
    request.access = dwDesiredAccess;
    scmwire::HandleReply reply;
    status = Call(*object->connection, scmwire::kOpenManager, request, reply);
    // This is stored even on failure, and FinishHandle then discards the object along with it.
    object->remote = reply.handle;
    return FinishHandle(status, std::move(object));
}

SC_HANDLE CreateServiceW(SC_HANDLE hSCManager, LPCWSTR lpServiceName, LPCWSTR lpDisplayName,
                         DWORD dwDesiredAccess, DWORD dwServiceType, DWORD dwStartType, DWORD dwErrorControl,
                         LPCWSTR lpBinaryPathName, LPCWSTR lpLoadOrderGroup, LPDWORD lpdwTagId,
                         LPCWSTR lpDependencies, LPCWSTR lpServiceStartName, LPCWSTR) {
    SC_HANDLE__* manager = Find(hSCManager, true);
    if (manager == nullptr) {
        return platform::Fail(ERROR_INVALID_HANDLE, nullptr);
    }
    // Load order groups, tags and accounts other than LocalSystem are not part of the lab.
    bool localSystem = lpServiceStartName == nullptr ||
                       platform::EqualsIgnoreCase(platform::WideView(lpServiceStartName), u"LocalSystem");
    // A null name gives ERROR_INVALID_NAME even when other arguments are also refused.
    // "localsystem" in any case passes, while any other account, a tag pointer or a non-empty
    // group gives ERROR_INVALID_PARAMETER.
    if (lpServiceName == nullptr || lpBinaryPathName == nullptr || lpdwTagId != nullptr || !localSystem ||
        !platform::WideView(lpLoadOrderGroup).empty()) {
        return platform::Fail(lpServiceName == nullptr ? ERROR_INVALID_NAME : ERROR_INVALID_PARAMETER,
                              nullptr);
    }
    scmwire::CreateServiceRequest request;
    request.manager = manager->remote;
    request.name = std::u16string(platform::WideView(lpServiceName));
    request.displayName = std::u16string(platform::WideView(lpDisplayName));
    request.access = dwDesiredAccess;
    request.type = dwServiceType;
    request.startType = dwStartType;
    request.errorControl = dwErrorControl;
    request.binaryPath = std::u16string(platform::WideView(lpBinaryPathName));
    // Null dependencies become an empty list.
    request.dependencies = MultiString(lpDependencies);
    scmwire::HandleReply reply;
    DWORD status = Call(*manager->connection, scmwire::kCreateService, request, reply);
    // The service handle shares the manager's connection object, so that object stays alive after
    // the manager handle is closed.
    auto object = std::make_unique<SC_HANDLE__>(SC_HANDLE__{manager->connection, reply.handle, false});
    return FinishHandle(status, std::move(object));
}

SC_HANDLE OpenServiceW(SC_HANDLE hSCManager, LPCWSTR lpServiceName, DWORD dwDesiredAccess) {
    SC_HANDLE__* manager = Find(hSCManager, true);
    if (manager == nullptr || lpServiceName == nullptr) {
        // A bad manager handle takes precedence over a null name.
        return platform::Fail(manager == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_NAME, nullptr);
    }
    scmwire::OpenServiceRequest request;
    request.manager = manager->remote;
    request.name = std::u16string(platform::WideView(lpServiceName));
    request.access = dwDesiredAccess;
    scmwire::HandleReply reply;
    DWORD status = Call(*manager->connection, scmwire::kOpenService, request, reply);
    auto object = std::make_unique<SC_HANDLE__>(SC_HANDLE__{manager->connection, reply.handle, false});
    return FinishHandle(status, std::move(object));
}

BOOL StartServiceW(SC_HANDLE hService, DWORD dwNumServiceArgs, LPCWSTR* lpServiceArgVectors) {
    SC_HANDLE__* service = Find(hService, false);
    if (service == nullptr) {
        return platform::Finish(ERROR_INVALID_HANDLE);
    }
    scmwire::StartServiceRequest request;
    request.handle = service->remote;
    // Too many arguments, or a non-zero count with no array, is refused. Zero arguments with a
    // null array is allowed.
    if (dwNumServiceArgs > wire::kMaxTextCount || (dwNumServiceArgs > 0 && lpServiceArgVectors == nullptr)) {
        return platform::Finish(ERROR_INVALID_PARAMETER);
    }
    for (DWORD i = 0; i < dwNumServiceArgs; ++i) {
        // A single null entry refuses the whole call, and nothing is sent.
        if (lpServiceArgVectors[i] == nullptr) {
            return platform::Finish(ERROR_INVALID_PARAMETER);
        }
        request.arguments.emplace_back(platform::WideView(lpServiceArgVectors[i]));
    }
    wire::StatusReply reply;
    return platform::Finish(Call(*service->connection, scmwire::kStartService, request, reply));
}

BOOL ControlService(SC_HANDLE hService, DWORD dwControl, LPSERVICE_STATUS lpServiceStatus) {
    SC_HANDLE__* service = Find(hService, false);
    if (service == nullptr || lpServiceStatus == nullptr) {
        return platform::Finish(service == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    }
    scmwire::ControlRequest request;
    request.handle = service->remote;
    request.control = dwControl;
    scmwire::ServiceStatusReply reply;
    DWORD status = Call(*service->connection, scmwire::kControlService, request, reply);
    // The caller's SERVICE_STATUS is written only on success; on failure it keeps what it held,
    // and QueryServiceStatus follows the same rule.
    if (status == ERROR_SUCCESS) {
        *lpServiceStatus = reply.serviceStatus.value;
    }
    return platform::Finish(status);
}

BOOL QueryServiceStatus(SC_HANDLE hService, LPSERVICE_STATUS lpServiceStatus) {
    SC_HANDLE__* service = Find(hService, false);
    if (service == nullptr || lpServiceStatus == nullptr) {
        return platform::Finish(service == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    }
    scmwire::HandleRequest request;
    request.handle = service->remote;
    scmwire::ServiceStatusReply reply;
    DWORD status = Call(*service->connection, scmwire::kQueryServiceStatus, request, reply);
    if (status == ERROR_SUCCESS) {
        *lpServiceStatus = reply.serviceStatus.value;
    }
    return platform::Finish(status);
}

BOOL DeleteService(SC_HANDLE hService) {
    SC_HANDLE__* service = Find(hService, false);
    if (service == nullptr) {
        return platform::Finish(ERROR_INVALID_HANDLE);
    }
    scmwire::HandleRequest request;
    request.handle = service->remote;
    wire::StatusReply reply;
    // Deleting leaves the local handle in the set, so it must still be passed to
    // CloseServiceHandle.
    return platform::Finish(Call(*service->connection, scmwire::kDeleteService, request, reply));
}

BOOL CloseServiceHandle(SC_HANDLE hSCObject) {
    std::unique_ptr<SC_HANDLE__> object;
    {
        std::lock_guard lock(g_handlesMutex);
        // Removing the handle under the lock means a second close of the same handle, or a close
        // racing another, fails with ERROR_INVALID_HANDLE. Every later Find also refuses it.
        if (g_handles.erase(hSCObject) == 0) {
            return platform::Finish(ERROR_INVALID_HANDLE);
        }
        // Ownership returns to a unique_ptr here, so the object and its share of the connection
        // are freed when the function returns, after the close request has been sent.
        object.reset(hSCObject);
    }
    scmwire::HandleRequest request;
    request.handle = object->remote;
    wire::StatusReply reply;
    // The local handle is gone whatever the computer answers.
    return platform::Finish(Call(*object->connection, scmwire::kCloseHandle, request, reply));
}
