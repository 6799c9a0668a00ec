// ntlab sc NODE query|start|stop NAME [ARGS...]: a computer's service control manager as the
// lab's workstation sees it (its logged-on account, through the platform's service calls), so
// that it meets the same refusals the console meets. Output in the layout of the system's own
// sc command; a failure prints its operation and error number and exits with 1.
#include "ntsim/ntlab/LabCommand.h"
#include "platform/lab/LabEnvironment.h"
#include "platform/services/Service.h"
#include "platform/text/Utf16.h"
#include "platform/win32/ErrorText.h"
#include "platform/win32/LastError.h"

#include <cstdio>
#include <cstdlib>

namespace ntsim::ntlab {
namespace {

// Gives the name the system's sc prints for a service state; any value other than the seven listed
// states prints as "UNKNOWN".
const char* StateName(DWORD state) {
    switch (state) {
    case SERVICE_STOPPED:
        return "STOPPED";
    case SERVICE_START_PENDING:
        return "START_PENDING";
    case SERVICE_STOP_PENDING:
        return "STOP_PENDING";
    case SERVICE_RUNNING:
        return "RUNNING";
    case SERVICE_CONTINUE_PENDING:
        return "CONTINUE_PENDING";
    case SERVICE_PAUSE_PENDING:
        return "PAUSE_PENDING";
    case SERVICE_PAUSED:
        return "PAUSED";
    }
    return "UNKNOWN";
}

// The interactive bit is masked off before matching, so a type of 0x110 (own process, interactive)
// still reads WIN32_OWN_PROCESS. PrintStatus prints the unmasked number beside the name. Any other
// combination of type bits gives "UNKNOWN".
const char* TypeName(DWORD type) {
    switch (type & ~SERVICE_INTERACTIVE_PROCESS) {
    case SERVICE_KERNEL_DRIVER:
        return "KERNEL_DRIVER";
    case SERVICE_FILE_SYSTEM_DRIVER:
        return "FILE_SYSTEM_DRIVER";
    case SERVICE_WIN32_OWN_PROCESS:
        return "WIN32_OWN_PROCESS";
    case SERVICE_WIN32_SHARE_PROCESS:
        return "WIN32_SHARE_PROCESS";
    }
    return "UNKNOWN";
}

// Prints in sc's layout: a blank line, then the type in hex, the state in decimal, both exit codes
// in decimal and hex, and the checkpoint and wait hint in hex.
void PrintStatus(const std::string& name, const SERVICE_STATUS& status) {
    std::printf("\nSERVICE_NAME: %s\n", name.c_str());
    std::printf("        TYPE               : %x  %s\n", status.dwServiceType,
                TypeName(status.dwServiceType));
    std::printf("        STATE              : %u  %s\n", status.dwCurrentState,
                StateName(status.dwCurrentState));
    std::printf("        WIN32_EXIT_CODE    : %u  (0x%x)\n", status.dwWin32ExitCode, status.dwWin32ExitCode);
    std::printf("        SERVICE_EXIT_CODE  : %u  (0x%x)\n", status.dwServiceSpecificExitCode,
                status.dwServiceSpecificExitCode);
    std::printf("        CHECKPOINT         : 0x%x\n", status.dwCheckPoint);
    std::printf("        WAIT_HINT          : 0x%x\n", status.dwWaitHint);
}

// "[SC] OPERATION FAILED N:" and the error's text, as the system's sc prints a failure.
int Failed(const char* operation) {
    // The error number is read before anything else runs, so the number printed is the one the
    // failed service call left.
    DWORD error = GetLastError();
    WCHAR text[256];
    platform::FormatLastErrorText(text, 256);
    std::printf("[SC] %s FAILED %u:\n\n%s\n", operation, static_cast<unsigned>(error),
                platform::ToUtf8(platform::WideView(text)).c_str());
    return kFailed;
}

} // namespace

// arguments[0] is the computer, arguments[1] the action and arguments[2] the service name;
// anything after them goes to StartServiceW as the service's arguments.
int ScCommand(LabInvocation& invocation) {
    const std::vector<std::string>& arguments = invocation.arguments;
    // Needs at least three words and one of the three actions, and only start may take more. For
    // example "N1 stop Svc extra" has four words and is not a start, so it gets the usage line.
    if (arguments.size() < 3 ||
        (arguments[1] != "query" && arguments[1] != "start" && arguments[1] != "stop") ||
        (arguments[1] != "start" && arguments.size() != 3)) {
        std::fprintf(stderr, "usage: ntlab sc NODE query|start|stop NAME [ARGS...]\n");
        return kBadInput;
    }
    const std::string& action = arguments[1];
    lab::LabLayout layout(invocation.LabFolder());
    platform::lab::LabNetwork network;
    const platform::lab::ComputerDef* known = nullptr;
    // The named computer must be found in the lab before any service call is made; when it is not,
    // the command ends with kBadInput.
    if (!FindLabComputer(layout, arguments[0], network, known)) {
        return kBadInput;
    }
    // The platform finds the lab through VTARN_LAB and acts as its workstation.
    ::setenv(platform::lab::kLabVariable, invocation.LabFolder().string().c_str(), 1);
    ::unsetenv(platform::lab::kComputerVariable);
    std::u16string computer = platform::ToUtf16(arguments[0]);
    std::u16string name = platform::ToUtf16(arguments[2]);

    // A query asks only to connect. Start and stop ask for full access, so a caller without it is
    // refused here, at OpenSCManager.
    DWORD managerAccess = action == "query" ? SC_MANAGER_CONNECT : SC_MANAGER_ALL_ACCESS;
    const platform::UniqueServiceHandle manager(OpenSCManagerW(computer.c_str(), nullptr, managerAccess));
    if (!manager) {
        return Failed("OpenSCManager");
    }
    // Query-status is always requested, because start ends with QueryServiceStatus; start adds
    // SERVICE_START and stop adds SERVICE_STOP.
    DWORD serviceAccess = SERVICE_QUERY_STATUS | (action == "start"  ? SERVICE_START
                                                  : action == "stop" ? SERVICE_STOP
                                                                     : 0);
    const platform::UniqueServiceHandle service(OpenServiceW(manager.Get(), name.c_str(), serviceAccess));
    if (!service) {
        return Failed("OpenService");
    }
    SERVICE_STATUS status{};
    if (action == "start") {
        // The UTF-16 copies are all made before any pointer is taken. Adding to startArguments
        // after taking c_str() pointers could move the strings and leave the pointers dangling.
        // With no extra arguments the count passed is 0.
        std::vector<std::u16string> startArguments;
        for (std::size_t i = 3; i < arguments.size(); ++i) {
            startArguments.push_back(platform::ToUtf16(arguments[i]));
        }
        std::vector<LPCWSTR> pointers;
        for (const std::u16string& argument : startArguments) {
            pointers.push_back(argument.c_str());
        }
        if (!StartServiceW(service.Get(), static_cast<DWORD>(pointers.size()), pointers.data())) {
            return Failed("StartService");
        }
    } else if (action == "stop") {
        // ControlService fills `status` with the service's reply to the stop, and that reply is
        // printed; no separate query is made.
        if (!ControlService(service.Get(), SERVICE_CONTROL_STOP, &status)) {
            return Failed("ControlService");
        }
        PrintStatus(arguments[2], status);
        return 0;
    }
    // Both query and a successful start reach this point, so after a start the printed state is
    // whatever the service has reached by then.
    if (!QueryServiceStatus(service.Get(), &status)) {
        return Failed("QueryServiceStatus");
    }
    PrintStatus(arguments[2], status);
    return 0;
}

} // namespace ntsim::ntlab
