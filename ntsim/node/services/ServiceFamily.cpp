/*
 * Connects one ServiceManager to a node. AddServiceFamily builds a shared manager from the node's
 * state folder, profile services, drives, process environment and process book, then registers
 * three users of it: the RPC interface, a "services" status section and a shutdown step.
 * DispatchServiceCall routes each opnum to one manager method. The client procedures go through
 * ServeForCaller with Access::Anyone and leave rights to the manager's handles. The dispatcher
 * procedures used by service processes skip the caller check and name their service by a token
 * instead. ResolveServiceProgram maps a service's NT program path to a Linux file and accepts a
 * name whose ".exe" is absent on disk.
 */
#include "ntsim/node/services/ServiceFamily.h"

#include "ntsim/node/core/CallerGate.h"
#include "platform/services/ScmWire.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/Utf16.h"

#include <memory>

namespace ntsim::node {
namespace {

namespace wire = platform::wire;
namespace scmwire = platform::scmwire;

// Tokens arrive as UTF-16 on the wire, but the manager compares them as std::string_view, so they
// are converted here before any lookup.
std::string TokenOf(const std::u16string& token) {
    return platform::ToUtf8(token);
}

// Any value outside the seven standard states shows as "unknown" in the status document.
const char* StateWord(DWORD state) {
    switch (state) {
    case SERVICE_STOPPED:
        return "stopped";
    case SERVICE_START_PENDING:
        return "start pending";
    case SERVICE_STOP_PENDING:
        return "stop pending";
    case SERVICE_RUNNING:
        return "running";
    case SERVICE_CONTINUE_PENDING:
        return "continue pending";
    case SERVICE_PAUSE_PENDING:
        return "pause pending";
    case SERVICE_PAUSED:
        return "paused";
    }
    return "unknown";
}

// List() copies the services under the manager's lock, so building the TOML here does not hold
// that lock. exit_code and pid are widened to int64 because TOML integers are signed 64-bit. A pid
// of 0 means the service has no live process.
toml::array ServiceSection(const ServiceManager& manager) {
    toml::array services;
    for (const ServiceSummary& service : manager.List()) {
        services.push_back(
            toml::table{{"name", platform::ToUtf8(service.name)},
                        {"display_name", platform::ToUtf8(service.displayName)},
                        {"state", StateWord(service.status.dwCurrentState)},
                        {"exit_code", static_cast<std::int64_t>(service.status.dwWin32ExitCode)},
                        {"pid", static_cast<std::int64_t>(service.pid)},
                        {"marked_for_delete", service.markedForDelete}});
    }
    return services;
}

// Access::Anyone lets every caller reach `serve`. OpenManager still refuses anonymous callers, and
// Grant limits non-administrators to look-only rights.
template <class Request, class Reply, class F>
RPC_STATUS ForCaller(Node& node, rpc::ByteView request, rpc::Bytes& reply, const char* operation, F serve) {
    // The manager itself decides what each caller may do (it hands out handles with rights).
    return ServeForCaller<Request, Reply>(node, request, reply, operation, Access::Anyone, serve);
}

// ControlService and QueryServiceStatus fill `value` only on success, so a failed call replies
// with the zeroed SERVICE_STATUS its caller started from.
scmwire::ServiceStatusReply StatusReply(DWORD status, const SERVICE_STATUS& value) {
    scmwire::ServiceStatusReply reply;
    reply.status = status;
    reply.serviceStatus.value = value;
    return reply;
}

} // namespace

DWORD ResolveServiceProgram(const platform::DriveMap& drives, std::u16string_view ntPath,
                            std::filesystem::path& program) {
    platform::NtPathParts parts;
    // Only drive-letter paths with at least one component are accepted. Anything else, including a
    // bare drive, reports path not found.
    if (platform::ParseNtPath(ntPath, parts) != ERROR_SUCCESS ||
        parts.kind != platform::NtPathParts::Kind::Drive || parts.components.empty() ||
        drives.ToLinux(parts, program) != ERROR_SUCCESS) {
        return ERROR_PATH_NOT_FOUND;
    }
    std::error_code error;
    // The error_code overload turns a failed stat into "not a regular file" instead of an
    // exception.
    if (std::filesystem::is_regular_file(program, error)) {
        return ERROR_SUCCESS;
    }
    std::u16string& last = parts.components.back();
    constexpr std::u16string_view kExe = u".exe";
    // The name must be longer than ".exe", so a component named exactly ".exe" is never cut to
    // nothing. The suffix test ignores case, so "AGENT.EXE" is retried as "AGENT".
    if (last.size() > kExe.size() &&
        platform::EqualsIgnoreCase(std::u16string_view(last).substr(last.size() - 4), kExe)) {
        last.resize(last.size() - kExe.size());
        if (drives.ToLinux(parts, program) == ERROR_SUCCESS &&
            std::filesystem::is_regular_file(program, error)) {
            return ERROR_SUCCESS;
        }
    }
    // Both lookups failed, or the name had no ".exe" to drop. `program` may still hold the last
    // path tried.
    return ERROR_FILE_NOT_FOUND;
}

// Both lambdas capture `node` by reference, so the node must outlive the manager built from this
// setup.
ServiceManagerSetup ServiceSetupFor(Node& node) {
    ServiceManagerSetup setup;
    setup.databaseFile = ServiceDatabaseFile(node.StateFolder());
    setup.builtIns = node.Profile().services;
    setup.resolveProgram = [&node](std::u16string_view ntPath, std::filesystem::path& program) {
        return ResolveServiceProgram(node.Drives(), ntPath, program);
    };
    setup.environment = node.ProcessEnvironment();
    setup.processBook = &node.Processes();
    setup.log = [&node](std::string_view message) { node.Log(message); };
    return setup;
}

// Opnums outside the switch answer RPC_S_PROCNUM_OUT_OF_RANGE, with no reply body written here.
RPC_STATUS DispatchServiceCall(Node& node, ServiceManager& manager, std::uint32_t opnum,
                               rpc::ByteView request, rpc::Bytes& reply) {
    switch (opnum) {
    case scmwire::kOpenManager:
        return ForCaller<scmwire::OpenManagerRequest, scmwire::HandleReply>(
            node, request, reply, "OpenSCManagerW",
            [&](const scmwire::OpenManagerRequest& call, const Caller& caller) {
                scmwire::HandleReply answer;
                answer.status = manager.OpenManager(caller, call.access, answer.handle);
                return answer;
            });
    case scmwire::kCreateService:
        return ForCaller<scmwire::CreateServiceRequest, scmwire::HandleReply>(
            node, request, reply, "CreateServiceW",
            [&](const scmwire::CreateServiceRequest& call, const Caller&) {
                // The wire fields are copied one by one. builtIn and markedForDelete keep their
                // defaults, and CreateService resets both anyway.
                ServiceConfig config;
                config.name = call.name;
                config.displayName = call.displayName;
                config.type = call.type;
                config.startType = call.startType;
                config.errorControl = call.errorControl;
                config.binaryPath = call.binaryPath;
                config.dependencies = call.dependencies;
                scmwire::HandleReply answer;
                answer.status =
                    manager.CreateService(call.manager, std::move(config), call.access, answer.handle);
                return answer;
            });
    case scmwire::kOpenService:
        return ForCaller<scmwire::OpenServiceRequest, scmwire::HandleReply>(
            node, request, reply, "OpenServiceW",
            [&](const scmwire::OpenServiceRequest& call, const Caller&) {
                scmwire::HandleReply answer;
                answer.status = manager.OpenService(call.manager, call.name, call.access, answer.handle);
                return answer;
            });
    case scmwire::kStartService:
        return ForCaller<scmwire::StartServiceRequest, wire::StatusReply>(
            node, request, reply, "StartServiceW",
            [&](const scmwire::StartServiceRequest& call, const Caller&) {
                return wire::StatusReply{manager.StartService(call.handle, call.arguments)};
            });
    case scmwire::kControlService:
        return ForCaller<scmwire::ControlRequest, scmwire::ServiceStatusReply>(
            node, request, reply, "ControlService", [&](const scmwire::ControlRequest& call, const Caller&) {
                // Zero-initialised so that a failed control replies with an all-zero status.
                SERVICE_STATUS status{};
                DWORD result = manager.ControlService(call.handle, call.control, status);
                return StatusReply(result, status);
            });
    case scmwire::kQueryServiceStatus:
        return ForCaller<scmwire::HandleRequest, scmwire::ServiceStatusReply>(
            node, request, reply, "QueryServiceStatus",
            [&](const scmwire::HandleRequest& call, const Caller&) {
                SERVICE_STATUS status{};
                DWORD result = manager.QueryServiceStatus(call.handle, status);
                return StatusReply(result, status);
            });
    case scmwire::kDeleteService:
        return ForCaller<scmwire::HandleRequest, wire::StatusReply>(
            node, request, reply, "DeleteService", [&](const scmwire::HandleRequest& call, const Caller&) {
                return wire::StatusReply{manager.DeleteService(call.handle)};
            });
    case scmwire::kCloseHandle:
        return ForCaller<scmwire::HandleRequest, wire::StatusReply>(
            node, request, reply, "CloseServiceHandle",
            [&](const scmwire::HandleRequest& call, const Caller&) {
                return wire::StatusReply{manager.CloseHandle(call.handle)};
            });
    // The three dispatcher procedures are called by the service process itself. It proves which
    // service it runs by the token that LaunchProcess placed in its environment, not by caller
    // identity.
    case scmwire::kConnectDispatcher:
        return wire::ServeCall<scmwire::TokenRequest, scmwire::DispatcherReply>(
            request, reply, [&](const scmwire::TokenRequest& call) {
                scmwire::DispatcherReply answer;
                answer.status =
                    manager.ConnectDispatcher(TokenOf(call.token), answer.serviceName, answer.arguments);
                return answer;
            });
    case scmwire::kNextControl:
        return wire::ServeCall<scmwire::NextControlRequest, scmwire::NextControlReply>(
            request, reply, [&](const scmwire::NextControlRequest& call) {
                scmwire::NextControlReply answer;
                // doneSequence acknowledges the last control the process handled, and waitMs
                // bounds this long poll. The manager caps waitMs further with kControlPollLimit.
                answer.status = manager.NextControl(TokenOf(call.token), call.doneSequence, call.waitMs,
                                                    answer.control, answer.sequence);
                return answer;
            });
    case scmwire::kReportStatus:
        return wire::ServeCall<scmwire::ReportStatusRequest, wire::StatusReply>(
            request, reply, [&](const scmwire::ReportStatusRequest& call) {
                return wire::StatusReply{manager.ReportStatus(TokenOf(call.token), call.serviceStatus.value)};
            });
    default:
        return RPC_S_PROCNUM_OUT_OF_RANGE;
    }
}

// Building the manager loads the database file, so a damaged file throws here. The three closures
// share the manager, which lives until the last of them is destroyed. The interface closure holds
// `node` by reference.
void AddServiceFamily(NodeServer& server) {
    Node& node = server.Computer();
    auto manager = std::make_shared<ServiceManager>(ServiceSetupFor(node));
    server.AddInterface(scmwire::kInterfaceId, scmwire::kProcedureCount,
                        [&node, manager](std::uint32_t opnum, rpc::ByteView request, rpc::Bytes& reply) {
                            return DispatchServiceCall(node, *manager, opnum, request, reply);
                        });
    server.AddStatusSection("services", [manager] { return ServiceSection(*manager); });
    // Terminates every running service process when the node shuts down. The manager's destructor
    // calls StopAll again.
    server.AddShutdownStep([manager] { manager->StopAll(); });
}

} // namespace ntsim::node
