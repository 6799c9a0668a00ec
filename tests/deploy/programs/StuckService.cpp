// A service that accepts the stop control and then never stops: it reports stop pending and
// stays so until its process is ended. The deployment tests register it as the agent's service
// to see RemoveAgent give up on a stop that does not end. Copied under another name it misbehaves
// at its start instead, for InstallAgent: "start_pending*" never leaves the start-pending state,
// "ends_at_once*" stops at once with ERROR_ACCESS_DENIED.
#include "platform/clock/Clock.h"
#include "platform/services/Service.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

SERVICE_STATUS_HANDLE g_status = nullptr;
std::string g_name; // the program's file name

void Report(DWORD state, DWORD exitCode = NO_ERROR) {
    SERVICE_STATUS status{};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    status.dwWin32ExitCode = exitCode;
    status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
    status.dwWaitHint = 1000;
    SetServiceStatus(g_status, &status);
}

void Handler(DWORD control) {
    if (control == SERVICE_CONTROL_STOP) {
        Report(SERVICE_STOP_PENDING);
    }
}

void ServiceMain(DWORD, LPWSTR* argv) {
    g_status = RegisterServiceCtrlHandlerW(argv[0], Handler);
    if (g_status == nullptr) {
        return;
    }
    if (g_name.starts_with("ends_at_once")) {
        Report(SERVICE_STOPPED, ERROR_ACCESS_DENIED);
        return;
    }
    Report(g_name.starts_with("start_pending") ? SERVICE_START_PENDING : SERVICE_RUNNING);
    for (;;) {
        Sleep(INFINITE);
    }
}

} // namespace

int main(int, char** argv) {
    g_name = std::filesystem::path(argv[0]).filename().string();
    std::u16string name = u"VtarnService";
    SERVICE_TABLE_ENTRYW table[] = {{name.data(), ServiceMain}, {nullptr, nullptr}};
    if (!StartServiceCtrlDispatcherW(table)) {
        std::fprintf(stderr, "deploy_stuck_service: not started by a service control manager\n");
        return 2;
    }
    return 0;
}
