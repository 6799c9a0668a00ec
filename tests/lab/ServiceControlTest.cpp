// The service control manager as the console and the agent use it: this test process acts as
// the lab's workstation and drives NODE1's real ntnode, which starts the test service program
// (tests/lab/programs) as a real process.
#include "ntsim/node/core/ProcessBook.h"
#include "platform/clock/Clock.h"
#include "platform/files/NtPath.h"
#include "platform/lab/LabEnvironment.h"
#include "platform/services/Service.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"
#include "tests/lab/support/LabRuns.h"
#include "tests/lab/support/WorkstationLab.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;
namespace env = platform::lab;
using labtest::ScopedVariable;

// The one service name every test here creates and controls. The expected `.started` lines and the
// ntlab command strings below spell it out again as a literal, so renaming it means changing those
// literals too.
constexpr const WCHAR* kName = u"TarnTestService";

// Wraps the Win32 service calls aimed at NODE1. `m_lab` gives the lab folder, where the node's
// state files are read directly. `m_nodes` stops and starts a computer's ntnode, and the restart
// tests need that.
class ServiceControl : public labtest::WorkstationLab {
protected:
    // Builds a DriveMap over an empty root path and uses it to turn the host path of the built
    // `lab_test_service` program into the Windows-style path that CreateServiceW registers as the
    // binary.
    static std::u16string ProgramPath() {
        return platform::DriveMap(fs::path()).ToNt(labtest::Program("lab_test_service"));
    }

    // Asks for full access as whatever account the lab environment names. A later test swaps that
    // account for Operator and gets ERROR_ACCESS_DENIED from this same call.
    SC_HANDLE OpenManager() { return OpenSCManagerW(u"NODE1", nullptr, SC_MANAGER_ALL_ACCESS); }

    // Registers the service as own-process and demand-start, depending on RPCSS. The dependency
    // argument is a double-null-terminated list: the explicit `\0` ends the name and the literal's
    // own terminator ends the list. On failure the result is null with the reason in GetLastError,
    // for example ERROR_SERVICE_EXISTS for a second create.
    SC_HANDLE Create(SC_HANDLE manager, const WCHAR* name = kName) {
        // Kept in a local so the pointer from `c_str()` stays valid for the whole CreateServiceW
        // call.
        std::u16string program = ProgramPath();
        return CreateServiceW(manager, name, u"Tarn Test Service", SERVICE_ALL_ACCESS,
                              SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                              program.c_str(), nullptr, nullptr, u"RPCSS\0", nullptr, nullptr);
    }

    // Queries until the state is `state` (bounded); the last status seen.
    static SERVICE_STATUS WaitForState(SC_HANDLE service, DWORD state) {
        // Starts zeroed, so if the very first query fails the caller gets a zero state rather than
        // garbage.
        SERVICE_STATUS status{};
        // Gives up after 400 queries with Sleep(50) between them. A failed query also ends the
        // loop, so callers must check `dwCurrentState` themselves instead of assuming the state
        // was reached.
        for (int attempt = 0; attempt < 400; ++attempt) {
            if (!QueryServiceStatus(service, &status) || status.dwCurrentState == state) {
                break;
            }
            Sleep(50);
        }
        return status;
    }

    // Reads the lines the service program left in `state/NODE1/<name>.started`. A missing file
    // gives an empty vector, which the ntlab test relies on while it polls.
    std::vector<std::string> StartedLines(const std::u16string& name = kName) const {
        // Each char16_t of the name is narrowed to one char, so only an ASCII name maps to the
        // right file name.
        std::ifstream in(m_lab.Folder() / "state" / "NODE1" /
                         (std::string(name.begin(), name.end()) + ".started"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
};

TEST_F(ServiceControl, StartsWithArgumentsReportsItsStatesAndStopsOnTheControl) {
    platform::UniqueServiceHandle manager{OpenManager()};
    ASSERT_NE(manager.Get(), nullptr) << GetLastError();
    platform::UniqueServiceHandle service{Create(manager.Get())};
    ASSERT_NE(service.Get(), nullptr) << GetLastError();

    // The second argument contains a space; the expected lines show it arrives as one argument.
    LPCWSTR arguments[] = {u"run", u"second argument"};
    // The expected lines put the service name first, then the two arguments passed here, once from
    // the process's command line ("process") and once as delivered to the service main ("main").
    ASSERT_TRUE(StartServiceW(service.Get(), 2, arguments)) << GetLastError();
    SERVICE_STATUS status = WaitForState(service.Get(), SERVICE_RUNNING);
    EXPECT_EQ(status.dwCurrentState, SERVICE_RUNNING);
    // The program wrote down its arguments before it reported running.
    EXPECT_EQ(StartedLines(),
              (std::vector<std::string>{"process TarnTestService", "process run", "process second argument",
                                        "main TarnTestService", "main run", "main second argument"}));
    // Besides the state, the running report must carry the own-process type and accept only the
    // stop control.
    EXPECT_EQ(status.dwServiceType, SERVICE_WIN32_OWN_PROCESS);
    EXPECT_EQ(status.dwControlsAccepted, SERVICE_ACCEPT_STOP);

    // A second start while the service runs is refused outright. No new process is launched.
    EXPECT_FALSE(StartServiceW(service.Get(), 0, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_ALREADY_RUNNING);

    // The handler reports stop pending before it returns; ControlService hands that report back.
    ASSERT_TRUE(ControlService(service.Get(), SERVICE_CONTROL_STOP, &status)) << GetLastError();
    // These are the values of the handler's stop-pending report, not of a later query. The
    // checkpoint 7 and wait hint 1234 let the test tell that report apart from any other.
    EXPECT_EQ(status.dwCurrentState, SERVICE_STOP_PENDING);
    EXPECT_EQ(status.dwCheckPoint, 7u);
    EXPECT_EQ(status.dwWaitHint, 1234u);

    // After the stop-pending report the process goes on to report stopped by itself; a clean stop
    // leaves Win32 exit code 0.
    status = WaitForState(service.Get(), SERVICE_STOPPED);
    EXPECT_EQ(status.dwCurrentState, SERVICE_STOPPED);
    EXPECT_EQ(status.dwWin32ExitCode, 0u);
    // Once stopped, a stop control fails with ERROR_SERVICE_NOT_ACTIVE rather than succeeding
    // again.
    EXPECT_FALSE(ControlService(service.Get(), SERVICE_CONTROL_STOP, &status));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_NOT_ACTIVE);
    // Deleting a stopped service takes effect at once; the marked case is exercised in
    // RefusesWhatARealManagerRefuses.
    EXPECT_TRUE(DeleteService(service.Get()));
}

TEST_F(ServiceControl, ProcessThatEndsLeavesItsServiceStoppedWithItsExitStatus) {
    platform::UniqueServiceHandle manager{OpenManager()};
    platform::UniqueServiceHandle service{Create(manager.Get())};
    ASSERT_NE(service.Get(), nullptr) << GetLastError();
    // The argument tells the test program how to end, and the two fields are what the manager must
    // record for that ending.
    struct Case {
        const WCHAR* argument;
        DWORD win32ExitCode;
        DWORD specificExitCode;
    };
    // With "exit:3" the process quits without reporting stopped, so the manager records
    // ERROR_PROCESS_ABORTED and puts the process exit status 3 in the service-specific code. With
    // "stopcode:42" the program reports stopped itself with Win32 code 42 and specific code 0.
    const Case cases[] = {
        {u"exit:3", ERROR_PROCESS_ABORTED, 3}, // ended without saying it stopped
        {u"stopcode:42", 42, 0},               // said so, with its own exit code
    };
    // Both cases reuse the same service. The second start only works because the first case left
    // it in SERVICE_STOPPED.
    for (const Case& c : cases) {
        LPCWSTR arguments[] = {c.argument};
        ASSERT_TRUE(StartServiceW(service.Get(), 1, arguments)) << GetLastError();
        SERVICE_STATUS status{};
        // The aborted case ends on its own, so only the case that keeps running is sent a stop
        // control.
        if (c.win32ExitCode != ERROR_PROCESS_ABORTED) {
            // The service must be running first: while start is pending it accepts no controls,
            // and the manager then refuses stop with ERROR_SERVICE_CANNOT_ACCEPT_CTRL (see
            // ServiceManagerTest).
            WaitForState(service.Get(), SERVICE_RUNNING);
            ASSERT_TRUE(ControlService(service.Get(), SERVICE_CONTROL_STOP, &status)) << GetLastError();
        }
        status = WaitForState(service.Get(), SERVICE_STOPPED);
        EXPECT_EQ(status.dwCurrentState, SERVICE_STOPPED);
        EXPECT_EQ(status.dwWin32ExitCode, c.win32ExitCode);
        EXPECT_EQ(status.dwServiceSpecificExitCode, c.specificExitCode);
    }
}

TEST_F(ServiceControl, RefusesWhatARealManagerRefuses) {
    platform::UniqueServiceHandle manager{OpenManager()};
    platform::UniqueServiceHandle service{Create(manager.Get())};
    ASSERT_NE(service.Get(), nullptr) << GetLastError();

    // A second create with the same name fails and leaves the first registration untouched.
    EXPECT_EQ(Create(manager.Get()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_EXISTS);
    EXPECT_EQ(OpenServiceW(manager.Get(), u"NoSuchService", SERVICE_ALL_ACCESS), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_DOES_NOT_EXIST);
    SERVICE_STATUS status{};
    // A service that was never started cannot be stopped.
    EXPECT_FALSE(ControlService(service.Get(), SERVICE_CONTROL_STOP, &status));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_NOT_ACTIVE);
    // The cast only satisfies the type. The manager itself must reject a manager handle passed
    // where a service handle is expected.
    EXPECT_FALSE(QueryServiceStatus(reinterpret_cast<SC_HANDLE>(manager.Get()), &status));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    // A service deleted while it runs is marked, and goes once stopped and no longer open.
    ASSERT_TRUE(StartServiceW(service.Get(), 0, nullptr)) << GetLastError();
    WaitForState(service.Get(), SERVICE_RUNNING);
    // Deleting while the service runs succeeds, but it only marks the service.
    ASSERT_TRUE(DeleteService(service.Get())) << GetLastError();
    // Each further delete reports the mark instead of succeeding again.
    EXPECT_FALSE(DeleteService(service.Get()));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_MARKED_FOR_DELETE);
    // The name stays taken while it is marked, so creating it again is refused with the same
    // error.
    EXPECT_EQ(Create(manager.Get()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_MARKED_FOR_DELETE);
    ASSERT_TRUE(ControlService(service.Get(), SERVICE_CONTROL_STOP, &status)) << GetLastError();
    WaitForState(service.Get(), SERVICE_STOPPED);
    // After the stop the marked service still opens by name, because `service` is still open.
    platform::UniqueServiceHandle again{OpenServiceW(manager.Get(), kName, SERVICE_QUERY_STATUS)};
    EXPECT_NE(again.Get(), nullptr) << "still there while a handle is open";
    // Closing both handles, with the service already stopped, is what finally removes it; the next
    // open then finds nothing.
    service.Reset();
    again.Reset();
    EXPECT_EQ(OpenServiceW(manager.Get(), kName, SERVICE_QUERY_STATUS), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_DOES_NOT_EXIST);
}

TEST_F(ServiceControl, AllAccessOnlyForAnAdministratorOfAComputerThatExists) {
    // The default lab account is an administrator, so full access succeeds.
    platform::UniqueServiceHandle administrator{OpenManager()};
    EXPECT_NE(administrator.Get(), nullptr) << GetLastError();
    {
        // For this block the lab account variable names Operator, who is not an administrator.
        ScopedVariable operatorAccount(env::kAccountVariable, "Operator");
        EXPECT_EQ(OpenManager(), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        // SC_MANAGER_CONNECT alone is granted to a non-administrator.
        platform::UniqueServiceHandle look{OpenSCManagerW(u"NODE1", nullptr, SC_MANAGER_CONNECT)};
        EXPECT_NE(look.Get(), nullptr) << "a look is allowed: " << GetLastError();
    }
    // The second name also checks that a leading `\\` is accepted in the computer name.
    const WCHAR* missing[] = {u"NOSUCHNODE", u"\\\\NODE2"}; // not in the lab; in it, but its ntnode is down
    for (const WCHAR* computer : missing) {
        EXPECT_EQ(OpenSCManagerW(computer, nullptr, SC_MANAGER_ALL_ACCESS), nullptr);
        // The cast makes the expected value a DWORD, the type GetLastError returns.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(RPC_S_SERVER_UNAVAILABLE));
    }
}

TEST_F(ServiceControl, RegistrationOutlivesAnNtnodeRestartAndItsProcessDoesNot) {
    pid_t servicePid = 0;
    {
        platform::UniqueServiceHandle manager{OpenManager()};
        platform::UniqueServiceHandle service{Create(manager.Get())};
        ASSERT_TRUE(StartServiceW(service.Get(), 0, nullptr)) << GetLastError();
        ASSERT_EQ(WaitForState(service.Get(), SERVICE_RUNNING).dwCurrentState, SERVICE_RUNNING);
    }
    // Each file in `processes` is named by a process id. With more than one entry, the last one
    // iterated wins.
    for (const fs::directory_entry& entry :
         fs::directory_iterator(m_lab.Folder() / "state" / "NODE1" / "processes")) {
        servicePid = std::stoi(entry.path().filename().string());
    }
    ASSERT_NE(servicePid, 0);
    m_nodes.Stop("NODE1");
    // Signal 0 only probes whether the pid exists; a nonzero result means the process is gone.
    EXPECT_NE(::kill(servicePid, 0), 0) << "the service process outlived its ntnode";

    // The restarted ntnode still knows the registration but must report it stopped, since its
    // process ended with the old ntnode.
    m_nodes.Start("NODE1");
    platform::UniqueServiceHandle manager{OpenManager()};
    platform::UniqueServiceHandle service{OpenServiceW(manager.Get(), kName, SERVICE_ALL_ACCESS)};
    ASSERT_NE(service.Get(), nullptr) << GetLastError();
    SERVICE_STATUS status{};
    ASSERT_TRUE(QueryServiceStatus(service.Get(), &status));
    EXPECT_EQ(status.dwCurrentState, SERVICE_STOPPED);
}

// An ntnode that is killed cannot stop what it started; the service's process must not outlive
// the next start of its computer, or a start of the service would run a second one.
TEST_F(ServiceControl, ProcessOfAKilledNtnodeEndsWhenItsComputerStartsAgain) {
    {
        platform::UniqueServiceHandle manager(OpenManager());
        platform::UniqueServiceHandle service(Create(manager.Get()));
        ASSERT_TRUE(StartServiceW(service.Get(), 0, nullptr)) << GetLastError();
        ASSERT_EQ(WaitForState(service.Get(), SERVICE_RUNNING).dwCurrentState, SERVICE_RUNNING);
    }
    const fs::path processes = m_lab.Folder() / "state" / "NODE1" / "processes";
    // The records are read before the kill so the process can still be checked after ntnode can no
    // longer answer.
    std::vector<ntsim::node::ProcessRecord> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(processes)) {
        // Dereferenced directly, so a record that fails to read stops the test here.
        left.push_back(*ntsim::node::ReadProcessRecord(entry.path()));
    }
    // Exactly one record, the service's, so `left[0]` is that process.
    ASSERT_EQ(left.size(), 1u);
    // SIGKILL gives ntnode no chance to end its child, which is the case under test.
    m_nodes.Stop("NODE1", SIGKILL);
    // Proves the service process survived the kill, so the check after the restart means
    // something.
    ASSERT_TRUE(ntsim::node::IsRunning(left[0])) << "nothing ends the service with its ntnode";

    // The new start of NODE1 must end the leftover process from the old records before anything
    // else runs.
    m_nodes.Start("NODE1");
    EXPECT_FALSE(ntsim::node::IsRunning(left[0])) << "the service's process outlived its ntnode's restart";
    platform::UniqueServiceHandle manager(OpenManager());
    platform::UniqueServiceHandle service(OpenServiceW(manager.Get(), kName, SERVICE_ALL_ACCESS));
    SERVICE_STATUS status{};
    ASSERT_TRUE(QueryServiceStatus(service.Get(), &status)) << GetLastError();
    EXPECT_EQ(status.dwCurrentState, SERVICE_STOPPED);
    // A fresh start must work and launch a new process.
    ASSERT_TRUE(StartServiceW(service.Get(), 0, nullptr)) << GetLastError();
    ASSERT_EQ(WaitForState(service.Get(), SERVICE_RUNNING).dwCurrentState, SERVICE_RUNNING);
    // Exactly one process record afterwards shows the old process was not counted twice and no
    // second copy runs.
    EXPECT_EQ(std::distance(fs::directory_iterator(processes), fs::directory_iterator()), 1);
    // A normal stop this time, after which no process of the lab may remain.
    m_nodes.Stop("NODE1");
    EXPECT_EQ(labtest::ProcessesOfLab(m_lab.Folder()), std::vector<pid_t>{});
}

TEST_F(ServiceControl, NtlabScQueriesStartsAndStopsWithTheManagersErrors) {
    {
        platform::UniqueServiceHandle manager{OpenManager()};
        platform::UniqueServiceHandle service{Create(manager.Get())};
        ASSERT_NE(service.Get(), nullptr) << GetLastError();
    }
    // Common prefix for the ntlab tool's `sc` subcommand on NODE1. The trailing space lets each
    // subcommand be appended directly.
    std::string sc = labtest::Program("ntlab").string() + " --lab " + m_lab.Folder().string() + " sc NODE1 ";
    // The single quotes are for the shell, so "two words" reaches the service as one argument.
    // RunCommand gives back the output text and the exit status.
    auto [started, startStatus] = labtest::RunCommand(sc + "start TarnTestService run 'two words'");
    EXPECT_EQ(startStatus, 0) << started;
    EXPECT_NE(started.find("SERVICE_NAME: TarnTestService"), std::string::npos) << started;
    std::vector<std::string> lines;
    // Polls until the `.started` file has lines, at most 400 tries.
    for (int attempt = 0; attempt < 400 && lines.empty(); ++attempt) {
        lines = StartedLines();
        Sleep(50);
    }
    // The lines follow the order shown in the first test: name, "run", "two words" for "process",
    // then the same for "main", so index 5 is the last "main" line. The size guard turns a short
    // file into a failed comparison instead of an out-of-range read.
    EXPECT_EQ(lines.size() > 5 ? lines[5] : "", "main two words");

    // RPCSS is a built-in that is already running, so the query shows state 4, RUNNING.
    auto [queried, queryStatus] = labtest::RunCommand(sc + "query RPCSS");
    EXPECT_EQ(queryStatus, 0);
    EXPECT_NE(queried.find("STATE              : 4  RUNNING"), std::string::npos) << queried;
    // The stop output shows the stop-pending report, state 3, just as ControlService returns it in
    // the API test.
    auto [stopped, stopStatus] = labtest::RunCommand(sc + "stop TarnTestService");
    EXPECT_EQ(stopStatus, 0);
    EXPECT_NE(stopped.find("STATE              : 3  STOP_PENDING"), std::string::npos) << stopped;

    // Each failure must exit with status 1 and name the failing call. 1060 and 1722 are the values
    // of ERROR_SERVICE_DOES_NOT_EXIST and RPC_S_SERVER_UNAVAILABLE, which the API tests above
    // check. The stop case runs right after the earlier stop, so only the call name is matched.
    const std::pair<std::string, std::string> failures[] = {
        {sc + "query NoSuchService", "[SC] OpenService FAILED 1060:"},
        {sc + "stop TarnTestService", "[SC] ControlService FAILED"}, // 1061 while stopping, 1062 once stopped
        {labtest::Program("ntlab").string() + " --lab " + m_lab.Folder().string() + " sc NODE2 query RPCSS",
         "[SC] OpenSCManager FAILED 1722:"},
    };
    for (const auto& [command, expected] : failures) {
        auto [text, status] = labtest::RunCommand(command);
        EXPECT_EQ(status, 1) << command;
        EXPECT_NE(text.find(expected), std::string::npos) << text;
    }
}

TEST_F(ServiceControl, ProgramNotStartedByAManagerCannotConnectItsDispatcher) {
    // The program is run outside any manager, and stderr is merged into the pipe so its error line
    // can be read.
    std::string command = labtest::Program("lab_test_service").string() + " 2>&1";
    FILE* output = ::popen(command.c_str(), "r");
    ASSERT_NE(output, nullptr);
    char line[64] = {};
    // Only the first line matters; 64 bytes is enough for the error number and its newline.
    ASSERT_NE(std::fgets(line, sizeof line, output), nullptr);
    int status = ::pclose(output);
    // 1063 is the value of ERROR_FAILED_SERVICE_CONTROLLER_CONNECT, the same error
    // ConnectDispatcher returns in ServiceManagerTest for a token that no longer connects.
    EXPECT_EQ(std::string(line), "1063\n");
    // WEXITSTATUS pulls the program's exit code out of the wait status that pclose returns.
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

} // namespace
