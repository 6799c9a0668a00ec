#include "console/deploy/AgentCopy.h"
#include "console/deploy/AgentDeployment.h"
#include "console/deploy/AgentShare.h"
#include "console/deploy/DeploymentNames.h"
#include "console/deploy/DeploymentPaths.h"
#include "console/deploy/FailureStatus.h"
#include "console/deploy/ProgressOutput.h"
#include "console/deploy/SystemRoot.h"
#include "platform/clock/Clock.h"
#include "platform/services/Service.h"
#include "platform/text/WideFormat.h"
#include "platform/win32/WinError.h"

#include <chrono>

namespace deploy {
namespace {

// Registers the agent's service, or opens the registration that is already there unchanged.
// Returns the service handle, or null with the last error of the step that failed.
SC_HANDLE CreateOrOpenAgentService(SC_HANDLE manager, LPCWSTR programPath) {
    SC_HANDLE service =
        CreateServiceW(manager, nodeagent::kServiceName, nodeagent::kServiceDisplayName, SERVICE_ALL_ACCESS,
                       nodeagent::kServiceType, nodeagent::kServiceStartType, nodeagent::kServiceErrorControl,
                       programPath, nullptr, nullptr, nodeagent::kServiceDependencies, nullptr, nullptr);
    if (service == nullptr && GetLastError() == ERROR_SERVICE_EXISTS) {
        service = OpenServiceW(manager, nodeagent::kServiceName, SERVICE_ALL_ACCESS);
    }
    return service;
}

// After a start refused with ERROR_SERVICE_ALREADY_RUNNING: whether the service really runs. One
// an earlier run left stop pending answers the same, and would leave the console bound to
// nothing; the last error stays ERROR_SERVICE_ALREADY_RUNNING when it does not run.
bool AlreadyRunning(SC_HANDLE service) {
    if (GetLastError() != ERROR_SERVICE_ALREADY_RUNNING) {
        return false;
    }
    SERVICE_STATUS status{};
    const bool running = QueryServiceStatus(service, &status) && status.dwCurrentState == SERVICE_RUNNING;
    SetLastError(ERROR_SERVICE_ALREADY_RUNNING);
    return running;
}

// Registers and starts the service on the node. 0, or the last error of the step that failed.
DWORD RegisterAndStart(LPCWSTR computer, LPCWSTR programPath, DWORD argumentCount, LPCWSTR* arguments) {
    const platform::UniqueServiceHandle manager(OpenSCManagerW(computer, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager) {
        WriteFailure(u"OpenSCManager failed - %s\n");
        return LastFailureStatus();
    }
    const platform::UniqueServiceHandle service(CreateOrOpenAgentService(manager.Get(), programPath));
    if (!service) {
        WriteFailure(u"CreateService failed - %s\n");
        return LastFailureStatus();
    }
    WriteProgress(platform::FormatString(u"%s installed.\n", nodeagent::kServiceDisplayName));
    if (!StartServiceW(service.Get(), argumentCount, arguments) && !AlreadyRunning(service.Get())) {
        WriteFailure(u"StartService failed - %s\n");
        return LastFailureStatus();
    }
    return ERROR_SUCCESS;
}

// The settle wait gives the agent time to register its endpoints, but a loaded node may still be
// starting it, and an agent that ended at once must not be reported running. The node's service
// manager has the last word: 0 once the agent runs, else the status the caller reports.
DWORD ConfirmRunning(LPCWSTR computer) {
    const platform::UniqueServiceHandle manager(OpenSCManagerW(computer, nullptr, SC_MANAGER_CONNECT));
    if (!manager) {
        WriteFailure(u"OpenSCManager failed - %s\n");
        return LastFailureStatus();
    }
    const platform::UniqueServiceHandle service(
        OpenServiceW(manager.Get(), nodeagent::kServiceName, SERVICE_QUERY_STATUS));
    const auto giveUpAt = platform::DeadlineAfter(kStartPollLimit);
    SERVICE_STATUS status{};
    while (service && QueryServiceStatus(service.Get(), &status)) {
        if (status.dwCurrentState == SERVICE_RUNNING) {
            return ERROR_SUCCESS;
        }
        if (status.dwCurrentState != SERVICE_START_PENDING || std::chrono::steady_clock::now() >= giveUpAt) {
            const DWORD error = status.dwCurrentState == SERVICE_START_PENDING ? ERROR_SERVICE_START_HANG
                                : status.dwWin32ExitCode != NO_ERROR           ? status.dwWin32ExitCode
                                                                               : ERROR_SERVICE_NOT_ACTIVE;
            SetLastError(error);
            break;
        }
        Sleep(kStartPollWait);
    }
    WriteFailure(u"StartService failed - %s\n");
    return LastFailureStatus();
}

} // namespace

DWORD InstallAgent(LPCWSTR computer, DWORD argumentCount, LPCWSTR* arguments) {
    if (computer == nullptr || computer[0] == 0) {
        return ERROR_INVALID_PARAMETER;
    }
    WCHAR systemRoot[kPathCapacity];
    if (const DWORD status = ReadSystemRoot(computer, systemRoot); status != ERROR_SUCCESS) {
        return status;
    }
    // Every path is built before anything changes on the node, so that one too long for its
    // buffer leaves the node as it was.
    WCHAR programPath[kPathCapacity];
    WCHAR destination[kPathCapacity];
    WCHAR source[kPathCapacity];
    if (const DWORD status = BuildServiceProgramPath(systemRoot, programPath, kPathCapacity);
        status != ERROR_SUCCESS) {
        return status;
    }
    if (const DWORD status = BuildCopyDestination(computer, destination, kPathCapacity);
        status != ERROR_SUCCESS) {
        return status;
    }
    if (const DWORD status = GetCopySource(source, kPathCapacity); status != ERROR_SUCCESS) {
        return status;
    }
    // A share of that name is used as it is, wherever it points.
    if (!AgentShareExists(computer)) {
        if (const DWORD status = AddAgentShare(computer, systemRoot); status != NERR_Success) {
            return status;
        }
    }
    if (const DWORD status = CopyAgentProgram(source, destination); status != ERROR_SUCCESS) {
        return status;
    }
    if (const DWORD status = RegisterAndStart(computer, programPath, argumentCount, arguments);
        status != ERROR_SUCCESS) {
        return status;
    }
    // The handles are closed by now; the agent gets time to register its endpoints.
    Sleep(kStartSettleWait);
    return ConfirmRunning(computer);
}

} // namespace deploy
