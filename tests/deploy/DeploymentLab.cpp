/*
 * Implements the fixture's view of NODE1. The status document is fetched afresh from the node's
 * ntnode on every call, and StatusEntry, SettledState and Footprint all build on it. The saved
 * service database and the drive folders are read directly from the lab folder. Install and Remove
 * wrap the deployment calls and capture what they print. The service helpers open NODE1's manager
 * by name and wait in real time through WaitForState.
 */
#include "DeploymentLab.h"

#include "console/deploy/AgentDeployment.h"
#include "ntsim/node/control/NodeControlClient.h"
#include "platform/clock/Clock.h"
#include "platform/files/Files.h"
#include "platform/lab/LabNetwork.h"
#include "platform/services/Service.h"
#include "platform/text/Utf16.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>
#include <vector>

namespace deploytest {

namespace fs = std::filesystem;

// The lab's processes keep the fixture's scale; only this process's clock, which times the
// deployment's own waits (4000 ms after a start, 1000 ms per stop poll, the 30 s stop limit),
// runs faster. The fixture puts the scale back to 1 at its end.
DeploymentLab::DeploymentLab() {
    // At 0.01, the 4000 ms wait after a start takes about 40 ms and the 30 s stop limit about 300
    // ms.
    platform::SetTimeScale(0.01);
}

toml::table DeploymentLab::Status(const char* computer) const {
    const platform::lab::LabNetwork network = platform::lab::LoadLabNetwork(Layout().NetworkFile());
    toml::table document;
    // `computer` must name a computer in the lab's network file. A failed fetch is recorded as a
    // non-fatal failure, and the document is returned all the same.
    EXPECT_EQ(ntsim::node::FetchNodeStatus(Layout(), *network.FindComputer(computer), document), RPC_S_OK);
    return document;
}

std::optional<toml::table> DeploymentLab::StatusEntry(const char* section, std::string_view name,
                                                      const char* computer) const {
    const toml::table document = Status(computer);
    // A missing section gives nullopt, as does a section that is not an array. Entries that are
    // not tables or that carry no matching "name" are skipped.
    if (const toml::array* entries = document[section].as_array()) {
        for (const toml::node& entry : *entries) {
            const toml::table* fields = entry.as_table();
            if (fields != nullptr && (*fields)["name"].value_or(std::string()) == name) {
                return *fields;
            }
        }
    }
    return std::nullopt;
}

std::string DeploymentLab::SettledState(std::string_view name, const char* computer) const {
    // The limit uses steady_clock directly, so it is 60 real seconds, polled every 20 ms.
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string state;
    do {
        const std::optional<toml::table> service = StatusEntry("services", name, computer);
        // A service missing from the document reads as "(no such service)". That does not end in
        // "pending", so the loop stops at once.
        state = service ? (*service)["state"].value_or(std::string()) : "(no such service)";
        if (!state.ends_with("pending")) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < giveUpAt);
    return state;
}

std::optional<ntsim::node::ServiceConfig> DeploymentLab::AgentRegistration() const {
    const ntsim::node::SavedServices saved =
        ntsim::node::LoadSavedServices(ntsim::node::ServiceDatabaseFile(Layout().ComputerState(kNode)));
    // Only the services the database records as created are searched, matched by exact UTF-16
    // name.
    for (const ntsim::node::ServiceConfig& service : saved.created) {
        if (service.name == u"VtarnService") {
            return service;
        }
    }
    return std::nullopt;
}

fs::path DeploymentLab::OnDriveC(const std::string& path) const {
    // For example, "WINNT/system32/ipconfig.exe" gives `<NODE1's drives
    // folder>/C/WINNT/system32/ipconfig.exe`.
    return Layout().DrivesFolder(kNode) / "C" / path;
}

std::string DeploymentLab::Footprint() const {
    const toml::table document = Status();
    std::ostringstream text;
    for (const char* section : {"services", "shares"}) {
        text << section << ":\n";
        if (const toml::array* entries = document[section].as_array()) {
            for (const toml::node& entry : *entries) {
                // The entry is copied, so erasing "pid" leaves the fetched document as it was.
                toml::table fields = *entry.as_table();
                fields.erase("pid"); // a built-in service's process may be another one by now
                // Inline formatting prints each entry on a single line, so each entry is one line
                // of the text.
                fields.is_inline(true);
                text << "  " << fields << "\n";
            }
        }
    }
    std::vector<std::string> files;
    // Every entry is listed, directories included. The list is sorted below because directory
    // iteration order is unspecified, and two footprints must compare equal when the same files
    // exist.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Layout().DrivesFolder(kNode))) {
        files.push_back(fs::relative(entry.path(), Layout().DrivesFolder(kNode)).generic_string());
    }
    std::sort(files.begin(), files.end());
    text << "files:\n";
    for (const std::string& file : files) {
        text << "  " << file << "\n";
    }
    // Only the presence of the registration is recorded, not its fields.
    text << "registered: " << (AgentRegistration() ? "VtarnService" : "-") << "\n";
    return text.str();
}

DeploymentLab::Outcome DeploymentLab::Install() const {
    LPCWSTR arguments[] = {u"1"};
    testing::internal::CaptureStdout();
    // One argument, "1", is passed as the argument count and array.
    const DWORD status = deploy::InstallAgent(kNodeName, 1, arguments);
    // Each CaptureStdout is paired with this GetCapturedStdout, which ends the capture and returns
    // what was printed.
    return {status, testing::internal::GetCapturedStdout()};
}

DeploymentLab::Outcome DeploymentLab::Remove() const {
    testing::internal::CaptureStdout();
    const bool removed = deploy::RemoveAgent(kNodeName);
    // The boolean is stored as 1 or 0 in the DWORD so that both calls share Outcome.
    return {removed ? 1u : 0u, testing::internal::GetCapturedStdout()};
}

void DeploymentLab::RegisterAgentService(const std::u16string& displayName,
                                         const std::u16string& program) const {
    const platform::UniqueServiceHandle manager(OpenSCManagerW(kNodeName, nullptr, SC_MANAGER_ALL_ACCESS));
    ASSERT_TRUE(manager) << GetLastError();
    const platform::UniqueServiceHandle service(
        CreateServiceW(manager.Get(), u"VtarnService", displayName.c_str(), SERVICE_ALL_ACCESS,
                       SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, program.c_str(),
                       nullptr, nullptr, u"RPCSS\0", nullptr, nullptr));
    ASSERT_TRUE(service) << GetLastError();
}

void DeploymentLab::StartAgentService() const {
    const platform::UniqueServiceHandle manager(OpenSCManagerW(kNodeName, nullptr, SC_MANAGER_ALL_ACCESS));
    const platform::UniqueServiceHandle service(
        OpenServiceW(manager.Get(), u"VtarnService", SERVICE_ALL_ACCESS));
    ASSERT_TRUE(service) << GetLastError();
    ASSERT_TRUE(StartServiceW(service.Get(), 0, nullptr)) << GetLastError();
    // StartServiceW returns before the service runs, so the wait is needed before callers use it.
    WaitForState(service.Get(), SERVICE_RUNNING);
}

void DeploymentLab::StopAgentService() const {
    const platform::UniqueServiceHandle manager(OpenSCManagerW(kNodeName, nullptr, SC_MANAGER_ALL_ACCESS));
    const platform::UniqueServiceHandle service(
        OpenServiceW(manager.Get(), u"VtarnService", SERVICE_ALL_ACCESS));
    ASSERT_TRUE(service) << GetLastError();
    // A service takes a stop only once it runs; a slow agent may still be starting.
    WaitForState(service.Get(), SERVICE_RUNNING);
    SERVICE_STATUS status{};
    ASSERT_TRUE(ControlService(service.Get(), SERVICE_CONTROL_STOP, &status)) << GetLastError();
    WaitForState(service.Get(), SERVICE_STOPPED);
}

// The loop ends when the state is reached, when QueryServiceStatus fails, or after 60 real
// seconds. If the first query fails, dwCurrentState stays 0 and the assertion fails.
void DeploymentLab::WaitForState(SC_HANDLE service, DWORD state) {
    SERVICE_STATUS status{};
    // The harness's wait: real time, not the deployment's scaled clock.
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (QueryServiceStatus(service, &status) && status.dwCurrentState != state &&
           std::chrono::steady_clock::now() < giveUpAt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(status.dwCurrentState, state);
}

UINT CurrentErrorMode() {
    // SetErrorMode returns the old mode only while setting a new one. The mode is therefore read
    // by setting 0 and then put straight back.
    const UINT mode = SetErrorMode(0);
    SetErrorMode(mode);
    return mode;
}

} // namespace deploytest
