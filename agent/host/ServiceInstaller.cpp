#include "agent/host/ServiceInstaller.h"

#include "agent/host/ConsoleText.h"
#include "agent/host/ServiceIdentity.h"
#include "platform/clock/Clock.h"
#include "platform/files/Files.h"

#include <chrono>

namespace agent {
namespace {

// Room for the program's NT path; a longer one is refused rather than registered cut short.
constexpr DWORD kProgramPathCapacity = 1024;

// Polls while the service is stop pending. Returns the last state the query reported (or the
// one `status` held when no query succeeded).
DWORD WaitWhileStopPending(SC_HANDLE service, SERVICE_STATUS& status) {
    const auto deadline = platform::DeadlineAfter(kStopWaitLimitMs);
    for (;;) {
        Sleep(kStopPollIntervalMs);
        if (!QueryServiceStatus(service, &status) || status.dwCurrentState != SERVICE_STOP_PENDING ||
            std::chrono::steady_clock::now() >= deadline) {
            return status.dwCurrentState;
        }
        PrintText(u".");
    }
}

} // namespace

void InstallService(ServiceHost& host) {
    WCHAR programPath[kProgramPathCapacity];
    const DWORD length = GetModuleFileNameW(nullptr, programPath, kProgramPathCapacity);
    if (length == 0 || length >= kProgramPathCapacity) {
        PrintText(u"Unable to install %s - %s\n", kServiceDisplayName, host.ErrorText());
        return;
    }
    const platform::UniqueServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager) {
        PrintText(u"OpenSCManager failed - %s\n", host.ErrorText());
        return;
    }
    const platform::UniqueServiceHandle service(CreateServiceW(
        manager.Get(), kServiceName, kServiceDisplayName, SERVICE_ALL_ACCESS, kServiceType, kServiceStartType,
        kServiceErrorControl, programPath, nullptr, nullptr, kServiceDependencies, nullptr, nullptr));
    if (service) {
        PrintText(u"%s installed.\n", kServiceDisplayName);
    } else {
        PrintText(u"CreateService failed - %s\n", host.ErrorText());
    }
}

void RemoveService(ServiceHost& host) {
    const platform::UniqueServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager) {
        PrintText(u"OpenSCManager failed - %s\n", host.ErrorText());
        return;
    }
    const platform::UniqueServiceHandle service(
        OpenServiceW(manager.Get(), kServiceName, SERVICE_ALL_ACCESS));
    if (!service) {
        PrintText(u"OpenService failed - %s\n", host.ErrorText());
        return;
    }
    SERVICE_STATUS status{};
    if (ControlService(service.Get(), SERVICE_CONTROL_STOP, &status)) {
        PrintText(u"Stopping %s.", kServiceDisplayName);
        if (WaitWhileStopPending(service.Get(), status) == SERVICE_STOPPED) {
            PrintText(u"\n%s stopped.\n", kServiceDisplayName);
        } else {
            PrintText(u"\n%s failed to stop.\n", kServiceDisplayName);
        }
    }
    if (DeleteService(service.Get())) {
        PrintText(u"%s removed.\n", kServiceDisplayName);
    } else {
        PrintText(u"DeleteService failed - %s\n", host.ErrorText());
    }
}

} // namespace agent
