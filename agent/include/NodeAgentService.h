#pragma once
// Who the agent is to a node's service control manager: the name, display name, settings and
// dependencies of its service registration, and the name of the program file it runs from. The
// agent's own "-install" and the console's remote installation register the same service, so
// both take them from here.
#include "platform/services/Service.h"
#include "platform/win32/WinTypes.h"

namespace nodeagent {

inline constexpr const WCHAR* kServiceName = u"VtarnService";
inline constexpr const WCHAR* kServiceDisplayName = u"Vtarn RPC Service";
// The program file's name without its extension.
inline constexpr const WCHAR* kProgramBaseName = u"VtarnSvc";

inline constexpr DWORD kServiceType = SERVICE_WIN32_OWN_PROCESS;
inline constexpr DWORD kServiceStartType = SERVICE_DEMAND_START;
inline constexpr DWORD kServiceErrorControl = SERVICE_ERROR_NORMAL;
// A list of service names, each NUL-terminated, closed by a second NUL (the literal adds it).
inline constexpr WCHAR kServiceDependencies[] = u"RPCSS\0";

} // namespace nodeagent
