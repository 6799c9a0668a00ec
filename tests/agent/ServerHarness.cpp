/*
 * RecordingHost stands in for the agent's service host. It records every status report and every
 * logged message under one mutex, can refuse one chosen report, and wakes waiters whenever a
 * report arrives. BackgroundServer runs agent::RunServer on a thread of its own with argument
 * strings it owns. Stop asks the server to stop, joins the thread and returns the run's status.
 * FullStartupReports is the sequence a complete start-up is expected to send: eight start-pending
 * reports, then running.
 */
#include "tests/agent/ServerHarness.h"

#include "platform/services/Service.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"

namespace agenttest {

bool RecordingHost::ReportStatus(DWORD state, DWORD win32ExitCode, DWORD waitHint) {
    std::lock_guard lock(m_mutex);
    m_reports.push_back({state, win32ExitCode, waitHint});
    m_changed.notify_all();
    // The report is recorded before the refusal, so a refused report still shows in Reports(). A
    // refusal index of 0 never matches, because the size is at least 1 after the push.
    if (m_reports.size() == m_refusedReport) {
        SetLastError(kRefusalError);
        return false;
    }
    return true;
}

void RecordingHost::AddToMessageLog(const WCHAR* message) {
    // The last error is read first, so each event carries the code left by the step that logged
    // it.
    const DWORD error = GetLastError();
    std::lock_guard lock(m_mutex);
    m_events.push_back({error, message});
}

void RecordingHost::WaitUntilRunning() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_reports.empty() && m_reports.back().state == SERVICE_RUNNING; });
}

std::vector<StatusReport> RecordingHost::Reports() {
    std::lock_guard lock(m_mutex);
    return m_reports;
}

std::vector<LoggedEvent> RecordingHost::Events() {
    std::lock_guard lock(m_mutex);
    return m_events;
}

std::vector<StatusReport> FullStartupReports() {
    std::vector<StatusReport> reports(8,
                                      StatusReport{SERVICE_START_PENDING, 0, agent::kStartPendingWaitHintMs});
    reports.push_back({SERVICE_RUNNING, 0, 0});
    return reports;
}

BackgroundServer::BackgroundServer(std::vector<std::u16string> arguments, agent::ServerStartupHost& host)
    : m_arguments(std::move(arguments)) {
    // The pointers refer to m_arguments, which the object owns, so they stay valid while the
    // thread runs. The host is captured by reference and must outlive the server.
    m_thread = std::thread([this, &host] {
        std::vector<const WCHAR*> argv;
        for (const std::u16string& argument : m_arguments) {
            argv.push_back(argument.c_str());
        }
        m_result = agent::RunServer(static_cast<DWORD>(argv.size()), argv.data(), host);
    });
}

BackgroundServer::~BackgroundServer() {
    // The joinable check keeps a destructor that runs after an explicit Stop from stopping or
    // joining a second time.
    if (m_thread.joinable()) {
        Stop();
    }
}

RPC_STATUS BackgroundServer::Stop() {
    agent::StopServer();
    m_thread.join();
    return m_result;
}

} // namespace agenttest
