/*
 * Asks the local service control manager for one service's current state and returns whether it is
 * running. If the manager or the service cannot be opened, it prints the failing call and its
 * error code.
 */
#include "agent/probes/storage/ServiceCheck.h"

#include "agent/host/ConsoleText.h"
#include "agent/probes/ScopedResources.h"
#include "platform/services/Service.h"

namespace agent::probes {

bool ServiceRuns(const WCHAR* serviceName) {
    ScopedService manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager) {
        PrintText(u"OpenSCManager failed - %d\n", static_cast<int>(GetLastError()));
        return false;
    }
    ScopedService service(OpenServiceW(manager.Get(), serviceName, SERVICE_QUERY_STATUS));
    if (!service) {
        PrintText(u"QueryService failed - %d\n", static_cast<int>(GetLastError()));
        return false;
    }
    SERVICE_STATUS status{};
    // A failed status query also yields false, but prints no message.
    return QueryServiceStatus(service.Get(), &status) && status.dwCurrentState == SERVICE_RUNNING;
}

} // namespace agent::probes
