// A computer's service control manager in this process: the test plays the service process's
// dispatcher itself (the "program" is a shell script that only hands over its token), so that
// the states between the reports can be held as long as a case needs.
#include "ntsim/node/services/ServiceManager.h"
#include "platform/clock/Clock.h"
#include "platform/lab/LabFileError.h"
#include "platform/services/ScmWire.h"
#include "platform/win32/WinError.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>

namespace {

namespace fs = std::filesystem;
using ntsim::node::Caller;
using ntsim::node::ScHandleId;
using ntsim::node::ServiceConfig;
using ntsim::node::ServiceManager;
using ntsim::node::ServiceManagerSetup;

// An account caller whose third field is true. Tests that need full manager rights pass it; the
// Operator caller built with false is refused them.
const Caller kAdministrator{Caller::Kind::Account, "Administrator", true};

class ServiceManagerCore : public testing::Test {
protected:
    // The time scale set here is put back to 1 in the destructor, so each test begins and ends at
    // the normal scale.
    ServiceManagerCore() {
        platform::SetTimeScale(0.1);
        std::string pattern = (fs::temp_directory_path() / "tarn-scm-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, which is why `pattern` must be a writable
        // std::string.
        m_folder = ::mkdtemp(pattern.data());
        // The service's program: it leaves its token where the test finds it and waits.
        std::ofstream(m_folder / "service.sh")
            << "#!/bin/sh\necho \"$" << platform::scmwire::kServiceTokenVariable << "\" > "
            << (m_folder / "token").string() << ".tmp && mv " << (m_folder / "token").string() << ".tmp "
            << (m_folder / "token").string() << "\nexec sleep 60\n";
        // owner_all includes the execute bit, so the manager can run the script as a program.
        fs::permissions(m_folder / "service.sh", fs::perms::owner_all);
    }

    // Removes the database, the script and the token together with the folder.
    ~ServiceManagerCore() override {
        fs::remove_all(m_folder);
        platform::SetTimeScale(1);
    }

    // Every call builds an equal setup, so a second ServiceManager over the same folder reads the
    // same `services.toml`, which is how the restart test works.
    ServiceManagerSetup ManagerSetup() const {
        ServiceManagerSetup setup;
        setup.databaseFile = m_folder / "services.toml";
        ntsim::lab::ServiceDef rpcss;
        rpcss.name = "RPCSS";
        rpcss.displayName = "Remote Procedure Call (RPC) Service";
        setup.builtIns = {rpcss};
        // The script needs only `mv` and `sleep`, so a minimal PATH is enough.
        setup.environment = {{"PATH", "/usr/bin:/bin"}};
        fs::path script = m_folder / "service.sh";
        // Ignores the registered binary path and maps every service to the script, always
        // reporting success.
        setup.resolveProgram = [script](std::u16string_view, fs::path& program) {
            program = script;
            return DWORD{ERROR_SUCCESS};
        };
        return setup;
    }

    // If creation fails, the EXPECT records it and the returned handle stays 0.
    static ScHandleId Create(ServiceManager& manager, ScHandleId scm, std::u16string name,
                             std::vector<std::u16string> dependencies = {}) {
        ServiceConfig config;
        config.name = std::move(name);
        config.binaryPath = u"C:\\service.sh";
        config.dependencies = std::move(dependencies);
        ScHandleId service = 0;
        EXPECT_EQ(manager.CreateService(scm, config, SERVICE_ALL_ACCESS, service), ERROR_SUCCESS);
        return service;
    }

    // Starts `service` and connects as its dispatcher; the token.
    std::string StartAndConnect(ServiceManager& manager, ScHandleId service) {
        // Removes any token left from an earlier start so the loop below cannot read a stale one.
        fs::remove(m_folder / "token");
        // StartService runs on its own thread so this thread can read the token and connect as the
        // dispatcher while the start is under way. Its result is collected only after the connect.
        std::future<DWORD> started =
            std::async(std::launch::async, [&] { return manager.StartService(service, {u"1"}); });
        std::string token;
        // At most 500 tries; the read leaves `token` empty while the file does not exist yet.
        for (int attempt = 0; attempt < 500 && token.empty(); ++attempt) {
            std::ifstream(m_folder / "token") >> token;
            Sleep(10);
        }
        std::u16string name;
        std::vector<std::u16string> arguments;
        EXPECT_EQ(manager.ConnectDispatcher(token, name, arguments), ERROR_SUCCESS);
        // StartService was given one argument and the dispatcher receives two.
        EXPECT_EQ(arguments.size(), 2u);
        EXPECT_EQ(started.get(), ERROR_SUCCESS);
        return token;
    }

    // A status for an own-process service with both exit codes zero, as a dispatcher would report
    // it.
    static SERVICE_STATUS Status(DWORD state, DWORD accepted, DWORD checkPoint = 0, DWORD waitHint = 0) {
        return SERVICE_STATUS{SERVICE_WIN32_OWN_PROCESS, state, accepted, 0, 0, checkPoint, waitHint};
    }

    fs::path m_folder;
};

TEST_F(ServiceManagerCore, ControlReachesTheDispatcherOnlyWhenTheServiceAcceptsIt) {
    ServiceManager manager(ManagerSetup());
    ScHandleId scm = 0;
    ASSERT_EQ(manager.OpenManager(kAdministrator, SC_MANAGER_ALL_ACCESS, scm), ERROR_SUCCESS);
    ScHandleId service = Create(manager, scm, u"Held", {u"RPCSS"});
    std::string token = StartAndConnect(manager, service);

    SERVICE_STATUS status{};
    // While start is pending and nothing is accepted, a stop control fails with
    // ERROR_SERVICE_CANNOT_ACCEPT_CTRL.
    ASSERT_EQ(manager.ReportStatus(token, Status(SERVICE_START_PENDING, 0, 1, 3000)), ERROR_SUCCESS);
    EXPECT_EQ(manager.ControlService(service, SERVICE_CONTROL_STOP, status),
              ERROR_SERVICE_CANNOT_ACCEPT_CTRL);
    ASSERT_EQ(manager.ReportStatus(token, Status(SERVICE_RUNNING, 0)), ERROR_SUCCESS);
    // Running but accepting nothing gives a different error, ERROR_INVALID_SERVICE_CONTROL.
    EXPECT_EQ(manager.ControlService(service, SERVICE_CONTROL_STOP, status), ERROR_INVALID_SERVICE_CONTROL);
    // 9 is outside the service states 1 to 7, so the report is rejected as invalid data.
    EXPECT_EQ(manager.ReportStatus(token, Status(9, 0)), ERROR_INVALID_DATA);

    // RPCSS, which the service depends on, cannot stop while the service runs.
    ScHandleId rpcss = 0;
    // The lowercase name opens RPCSS, so service names match regardless of case.
    ASSERT_EQ(manager.OpenService(scm, u"rpcss", SERVICE_ALL_ACCESS, rpcss), ERROR_SUCCESS);
    ASSERT_EQ(manager.QueryServiceStatus(rpcss, status), ERROR_SUCCESS);
    EXPECT_EQ(status.dwCurrentState, SERVICE_RUNNING);
    EXPECT_EQ(manager.ControlService(rpcss, SERVICE_CONTROL_STOP, status), ERROR_DEPENDENT_SERVICES_RUNNING);

    ASSERT_EQ(manager.ReportStatus(token, Status(SERVICE_RUNNING, SERVICE_ACCEPT_STOP)), ERROR_SUCCESS);
    // ControlService waits for the dispatcher's handler, so it runs on another thread while this
    // one plays the dispatcher.
    std::future<DWORD> stopping = std::async(
        std::launch::async, [&] { return manager.ControlService(service, SERVICE_CONTROL_STOP, status); });
    DWORD control = 0;
    std::uint32_t sequence = 0;
    // From sequence 0, waiting up to 5000, the dispatcher receives the stop control together with
    // the sequence number to pass next time.
    ASSERT_EQ(manager.NextControl(token, 0, 5000, control, sequence), ERROR_SUCCESS);
    EXPECT_EQ(control, SERVICE_CONTROL_STOP);
    ASSERT_EQ(manager.ReportStatus(token, Status(SERVICE_STOP_PENDING, SERVICE_ACCEPT_STOP, 4, 800)),
              ERROR_SUCCESS);
    DWORD nothing = 0;
    // Asking again with that sequence and timeout 0 yields no control, value 0. That lets the
    // pending ControlService finish with the last report.
    EXPECT_EQ(manager.NextControl(token, sequence, 0, nothing, sequence),
              ERROR_SUCCESS); // the handler returned
    EXPECT_EQ(nothing, 0u);
    ASSERT_EQ(stopping.get(), ERROR_SUCCESS);
    // The caller gets the stop-pending report made while the handler ran, checkpoint 4 and wait
    // hint 800.
    EXPECT_EQ(status.dwCurrentState, SERVICE_STOP_PENDING);
    EXPECT_EQ(status.dwCheckPoint, 4u);
    EXPECT_EQ(status.dwWaitHint, 800u);

    ASSERT_EQ(manager.ReportStatus(token, Status(SERVICE_STOPPED, 0)), ERROR_SUCCESS);
    // With the dependent service stopped, RPCSS can now stop.
    EXPECT_EQ(manager.ControlService(rpcss, SERVICE_CONTROL_STOP, status), ERROR_SUCCESS);
    std::u16string name;
    std::vector<std::u16string> arguments;
    // The token of a stopped service no longer connects.
    EXPECT_EQ(manager.ConnectDispatcher(token, name, arguments), ERROR_FAILED_SERVICE_CONTROLLER_CONNECT);
}

TEST_F(ServiceManagerCore, CallersAndHandlesGetTheRightsAndErrorsOfARealManager) {
    ServiceManager manager(ManagerSetup());
    ScHandleId scm = 0;
    // A default-constructed Caller is anonymous and is refused even a plain connect.
    const Caller anonymous{};
    const Caller user{Caller::Kind::Account, "Operator", false};
    EXPECT_EQ(manager.OpenManager(anonymous, SC_MANAGER_CONNECT, scm), ERROR_ACCESS_DENIED);
    EXPECT_EQ(manager.OpenManager(user, SC_MANAGER_ALL_ACCESS, scm), ERROR_ACCESS_DENIED);
    ScHandleId look = 0;
    // A non-administrator gets a read-only manager handle.
    ASSERT_EQ(manager.OpenManager(user, GENERIC_READ, look), ERROR_SUCCESS);
    ASSERT_EQ(manager.OpenManager(kAdministrator, SC_MANAGER_ALL_ACCESS, scm), ERROR_SUCCESS);
    // Creation does not check that dependencies exist. The start at the end of the test fails on
    // the missing one instead.
    ScHandleId service = Create(manager, scm, u"Plain", {u"NoSuchDependency"});

    ScHandleId denied = 0;
    ServiceConfig config;
    config.name = u"Other";
    config.binaryPath = u"C:\\x.exe";
    // The read-only handle can neither create services nor open one with start rights.
    EXPECT_EQ(manager.CreateService(look, config, SERVICE_ALL_ACCESS, denied), ERROR_ACCESS_DENIED);
    EXPECT_EQ(manager.OpenService(look, u"Plain", SERVICE_START, denied), ERROR_ACCESS_DENIED);
    config.name = u"bad\\name";
    EXPECT_EQ(manager.CreateService(scm, config, SERVICE_ALL_ACCESS, denied), ERROR_INVALID_NAME);
    // Differs from "Plain" only in case, so it counts as the same name.
    config.name = u"PLAIN";
    EXPECT_EQ(manager.CreateService(scm, config, SERVICE_ALL_ACCESS, denied), ERROR_SERVICE_EXISTS);
    EXPECT_EQ(manager.StartService(service, {}), ERROR_SERVICE_DEPENDENCY_DELETED);
    // The manager handle is not a service handle.
    EXPECT_EQ(manager.StartService(scm, {}), ERROR_INVALID_HANDLE);
    EXPECT_EQ(manager.CloseHandle(look), ERROR_SUCCESS);
    // A closed handle cannot be closed twice.
    EXPECT_EQ(manager.CloseHandle(look), ERROR_INVALID_HANDLE);
}

TEST_F(ServiceManagerCore, DatabaseKeepsCreatedAndDeletedServicesButNotMarkedOnes) {
    {
        ServiceManager manager(ManagerSetup());
        ScHandleId scm = 0;
        ASSERT_EQ(manager.OpenManager(kAdministrator, SC_MANAGER_ALL_ACCESS, scm), ERROR_SUCCESS);
        Create(manager, scm, u"Kept");
        ScHandleId held = Create(manager, scm, u"Held");
        std::string token = StartAndConnect(manager, held);
        // Held runs and its handle is open, so the delete only marks it.
        ASSERT_EQ(manager.DeleteService(held), ERROR_SUCCESS); // marked: it runs and is open
        ScHandleId rpcss = 0;
        ASSERT_EQ(manager.OpenService(scm, u"RPCSS", SERVICE_ALL_ACCESS, rpcss), ERROR_SUCCESS);
        // The built-in RPCSS is deleted too, to show a deletion of a built-in is saved.
        ASSERT_EQ(manager.DeleteService(rpcss), ERROR_SUCCESS);
    } // the manager ends as ntnode does: its process is stopped, nothing stays open
    // A new manager over the same database. Only Kept comes back: Held's mark did not survive, and
    // the deleted RPCSS is not restored from the built-ins.
    ServiceManager restarted(ManagerSetup());
    std::vector<std::u16string> names;
    for (const ntsim::node::ServiceSummary& service : restarted.List()) {
        names.push_back(service.name);
        // Nothing keeps running across a restart; every listed service is stopped.
        EXPECT_EQ(service.status.dwCurrentState, SERVICE_STOPPED);
    }
    EXPECT_EQ(names, std::vector<std::u16string>{u"Kept"});

    // An unknown `type` value makes the database unreadable, and the constructor throws
    // LabFileError instead of starting with it.
    std::ofstream(m_folder / "services.toml") << "[[service]]\nname = \"Broken\"\ntype = \"sixteen\"\n";
    EXPECT_THROW(ServiceManager damaged(ManagerSetup()), platform::lab::LabFileError);
}

} // namespace
