#pragma once
// Whether a service of this computer runs, as the storage probes ask it of the cluster disk
// driver, the multipath software and the fibre channel redundancy service.
#include "platform/win32/WinTypes.h"

namespace agent::probes {

inline constexpr const WCHAR* kClusterDiskService = u"ClusDisk";
inline constexpr const WCHAR* kMultipathService = u"DualrouteAgent";
inline constexpr const WCHAR* kRedundancyService = u"RizodUz";

// True when the local service control manager reports the service SERVICE_RUNNING. A manager
// or service that cannot be opened counts as not running; the agent's console window then
// shows "OpenSCManager failed - <error>" or "QueryService failed - <error>".
bool ServiceRuns(const WCHAR* serviceName);

} // namespace agent::probes
