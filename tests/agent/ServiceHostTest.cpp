// The agent's life as a service, seen from the service control manager and the event log: the
// reports of a start and a stop, the controls, the events of failures, and the quiet of a
// foreground run. The host runs on calls of this test's own, which record what it sends; its RPC
// server is the real one.
#include "tests/agent/TestTransports.h"

#include "agent/endpoint/NodeKey.h"
#include "agent/host/AgentEntry.h"
#include "agent/host/ServiceHost.h"
#include "platform/rpc/EndpointResolver.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using agent::ServiceHost;

// A SERVICE_STATUS as the fake keeps it, comparable and printable.
struct Status {
    // The seven fields follow SERVICE_STATUS, and Report fills them in this declaration order.
    DWORD type;
    DWORD state;
    DWORD controlsAccepted;
    DWORD exitCode;
    DWORD specificExitCode;
    DWORD checkPoint;
    DWORD waitHint;
    friend bool operator==(const Status&, const Status&) = default;
    // This is printed only in failure messages, and in a different order from the fields.
    friend std::ostream& operator<<(std::ostream& out, const Status& s) {
        return out << "{state " << s.state << ", accepts " << s.controlsAccepted << ", exit " << s.exitCode
                   << ", check point " << s.checkPoint << ", hint " << s.waitHint << ", type " << s.type
                   << "}";
    }
};

// One ReportEvent call. The source is filled in by the fake, because ReportEvent receives only the
// handle.
struct RecordedEvent {
    std::u16string source;
    WORD type;
    WORD category;
    DWORD eventId;
    std::vector<std::u16string> strings;
    friend bool operator==(const RecordedEvent&, const RecordedEvent&) = default;
};

// A service control manager and event log that record what the host sends. Like a real
// dispatcher, StartServiceCtrlDispatcherW runs service main on a thread of its own and the
// control handler on the calling thread, with the controls the test queues.
struct FakeSystem {
    // What the fake answers.
    std::vector<std::u16string> startArguments = {u"VtarnService", u"1"};
    // When set, the dispatcher fails with this error at once and never runs service main.
    std::optional<DWORD> dispatcherFailure;
    bool handlerRegistrationFails = false;
    // The refused report is still recorded, and onReport is not called for it.
    std::size_t refusedReport = 0; // counted from 1; 0: none
    // When false, RegisterEventSource fails with RPC_S_SERVER_UNAVAILABLE, so nothing reaches
    // events.
    bool eventLogAvailable = true;
    // Called with every report, under the host's status lock: may queue controls, nothing more.
    std::function<void(const SERVICE_STATUS&)> onReport;

    // What the host sent.
    std::vector<Status> reports;
    std::vector<RecordedEvent> events;
    // Raised on each successful registration and lowered on each deregistration. TearDown expects
    // it back at zero.
    int openEventSources = 0;

    // Guards reports, events, controls and handler across the service main thread, the dispatcher
    // thread and the test.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<DWORD> controls;
    LPHANDLER_FUNCTION handler = nullptr;

    // This takes no lock, because it is meant to be called from onReport, which runs inside
    // FakeSetServiceStatus while that call holds mutex.
    void QueueControl(DWORD control) {
        controls.push_back(control);
        changed.notify_all();
    }
};

// The fake calls are plain functions with no context argument, so they reach the current fake
// through this pointer. SetUp sets it and TearDown clears it.
FakeSystem* gFake = nullptr;
// Both handles are addresses derived from gFake's own address, so they are distinct and not null.
// They are only compared, never dereferenced.
const SERVICE_STATUS_HANDLE kStatusHandle = &gFake;
const HANDLE kEventSourceHandle = &gFake + 1;

BOOL FakeStartServiceCtrlDispatcher(const SERVICE_TABLE_ENTRYW* table) {
    if (gFake->dispatcherFailure) {
        SetLastError(*gFake->dispatcherFailure);
        return FALSE;
    }
    EXPECT_EQ(std::u16string(table[0].lpServiceName), u"VtarnService");
    // The arguments are copied because LPWSTR needs writable characters. The copy lives until
    // service main is joined below.
    std::vector<std::u16string> arguments = gFake->startArguments;
    std::vector<LPWSTR> argv;
    for (std::u16string& argument : arguments) {
        argv.push_back(argument.data());
    }
    bool ended = false;
    std::thread serviceMain([&] {
        table[0].lpServiceProc(static_cast<DWORD>(argv.size()), argv.data());
        std::lock_guard lock(gFake->mutex);
        ended = true;
        gFake->changed.notify_all();
    });
    std::unique_lock lock(gFake->mutex);
    for (;;) {
        // The wait ends when service main has ended or a control is queued. Queued controls are
        // still handled after the end, so the loop stops only when service main has ended and the
        // queue is empty.
        gFake->changed.wait(lock, [&] { return ended || !gFake->controls.empty(); });
        if (gFake->controls.empty()) {
            break;
        }
        DWORD control = gFake->controls.front();
        gFake->controls.pop_front();
        // The handler is copied under the lock but called without it, because it reports status
        // through FakeSetServiceStatus, which takes the same mutex. Calling it with the lock held
        // would deadlock.
        LPHANDLER_FUNCTION handler = gFake->handler;
        lock.unlock();
        handler(control);
        lock.lock();
    }
    lock.unlock();
    // The join keeps argv and ended alive for as long as the service main thread uses them.
    serviceMain.join();
    return TRUE;
}

SERVICE_STATUS_HANDLE FakeRegisterServiceCtrlHandler(LPCWSTR serviceName, LPHANDLER_FUNCTION handler) {
    EXPECT_EQ(std::u16string(serviceName), u"VtarnService");
    if (gFake->handlerRegistrationFails) {
        SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
        return nullptr;
    }
    std::lock_guard lock(gFake->mutex);
    // The handler is stored so the dispatcher loop can deliver the queued controls to it.
    gFake->handler = handler;
    return kStatusHandle;
}

BOOL FakeSetServiceStatus(SERVICE_STATUS_HANDLE handle, LPSERVICE_STATUS status) {
    EXPECT_EQ(handle, kStatusHandle);
    std::lock_guard lock(gFake->mutex);
    gFake->reports.push_back({status->dwServiceType, status->dwCurrentState, status->dwControlsAccepted,
                              status->dwWin32ExitCode, status->dwServiceSpecificExitCode,
                              status->dwCheckPoint, status->dwWaitHint});
    if (gFake->reports.size() == gFake->refusedReport) {
        // ERROR_INVALID_HANDLE is 6, which is the exit code and the "error: 6" event that the
        // refused-first-report test expects.
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // onReport runs with mutex still held, which is why it may only queue controls.
    if (gFake->onReport) {
        gFake->onReport(*status);
    }
    return TRUE;
}

HANDLE FakeRegisterEventSource(LPCWSTR server, LPCWSTR source) {
    EXPECT_EQ(server, nullptr);
    EXPECT_EQ(std::u16string(source), u"VtarnService");
    if (!gFake->eventLogAvailable) {
        SetLastError(RPC_S_SERVER_UNAVAILABLE);
        return nullptr;
    }
    ++gFake->openEventSources;
    return kEventSourceHandle;
}

BOOL FakeReportEvent(HANDLE eventLog, WORD type, WORD category, DWORD eventId, PSID user, WORD stringCount,
                     DWORD dataSize, LPCWSTR* strings, LPVOID data) {
    EXPECT_EQ(eventLog, kEventSourceHandle);
    EXPECT_EQ(user, nullptr);
    EXPECT_EQ(dataSize, 0u);
    EXPECT_EQ(data, nullptr);
    RecordedEvent event{u"VtarnService", type, category, eventId, {}};
    for (WORD i = 0; i < stringCount; ++i) {
        // Each string is copied, so the recorded event does not depend on the caller's buffers.
        event.strings.emplace_back(strings[i]);
    }
    std::lock_guard lock(gFake->mutex);
    gFake->events.push_back(event);
    return TRUE;
}

BOOL FakeDeregisterEventSource(HANDLE eventLog) {
    EXPECT_EQ(eventLog, kEventSourceHandle);
    --gFake->openEventSources;
    return TRUE;
}

// Aggregate initialization assigns these in the declaration order of ServiceHostCalls' members.
constexpr agent::ServiceHostCalls kFakeCalls = {FakeStartServiceCtrlDispatcher,
                                                FakeRegisterServiceCtrlHandler,
                                                FakeSetServiceStatus,
                                                FakeRegisterEventSource,
                                                FakeReportEvent,
                                                FakeDeregisterEventSource};

// The service type is always SERVICE_WIN32_OWN_PROCESS and the service-specific exit code is
// always 0.
Status Report(DWORD state, DWORD controlsAccepted, DWORD exitCode, DWORD checkPoint, DWORD waitHint) {
    return {SERVICE_WIN32_OWN_PROCESS, state, controlsAccepted, exitCode, 0, checkPoint, waitHint};
}

// Check points run from 1 to count, each with a 3000 ms hint; a count of 5 gives check points 1
// through 5.
std::vector<Status> StartPendingReports(DWORD count) {
    std::vector<Status> reports;
    for (DWORD checkPoint = 1; checkPoint <= count; ++checkPoint) {
        reports.push_back(Report(SERVICE_START_PENDING, 0, 0, checkPoint, 3000));
    }
    return reports;
}

// An error event with category 0, event id 0 and exactly two strings.
RecordedEvent ErrorEvent(std::u16string first, std::u16string message) {
    return {u"VtarnService", EVENTLOG_ERROR_TYPE, 0, 0, {std::move(first), std::move(message)}};
}

class ServiceHostTest : public testing::Test {
protected:
    // Each test gets the authenticating ncacn_np transport and points the fake calls at this
    // fixture's fake.
    void SetUp() override {
        agenttest::InstallAuthenticatedPipes();
        gFake = &fake;
    }
    void TearDown() override {
        EXPECT_EQ(fake.openEventSources, 0) << "every event source registered is deregistered";
        gFake = nullptr;
    }

    FakeSystem fake;
    // Declared after fake, so fake is constructed first and destroyed last.
    ServiceHost host{kFakeCalls};
};

TEST_F(ServiceHostTest, ReportsEachStartStepThenStopsWhenAsked) {
    fake.onReport = [&](const SERVICE_STATUS& status) {
        // The tenth report is the running one, after nine start-pending reports. The
        // interrogation's running report is the eleventh, so the size check queues the two
        // controls only once.
        if (status.dwCurrentState == SERVICE_RUNNING && fake.controls.empty() && fake.reports.size() == 10) {
            fake.QueueControl(SERVICE_CONTROL_INTERROGATE);
            fake.QueueControl(SERVICE_CONTROL_STOP);
        }
    };

    host.RunServiceDispatcher();

    std::vector<Status> expected = StartPendingReports(9);
    expected.push_back(Report(SERVICE_RUNNING, SERVICE_ACCEPT_STOP, 0, 0, 0));
    expected.push_back(Report(SERVICE_RUNNING, SERVICE_ACCEPT_STOP, 0, 0, 0)); // the interrogation
    // The stop-pending report carries check point 10, one past the nine start-pending check
    // points.
    expected.push_back(Report(SERVICE_STOP_PENDING, SERVICE_ACCEPT_STOP, 0, 10, 0));
    expected.push_back(Report(SERVICE_STOPPED, SERVICE_ACCEPT_STOP, 0, 0, 0));
    EXPECT_EQ(fake.reports, expected);
    EXPECT_TRUE(fake.events.empty());
    // The node key comes from the start argument "1" in startArguments.
    EXPECT_EQ(agent::NodeKey(), 1);
}

// Started from a prompt without an option: the usage text, then the dispatcher, which fails
// because no service control manager started this process.
TEST_F(ServiceHostTest, StartedFromAPromptPrintsTheUsageAndLogsTheDispatcherFailure) {
    // ERROR_FAILED_SERVICE_CONTROLLER_CONNECT is 1063, the number in the expected event text.
    fake.dispatcherFailure = ERROR_FAILED_SERVICE_CONTROLLER_CONNECT;
    const WCHAR* argv[] = {u"VtarnSvc", u"install"}; // an option needs its "-" or "/"

    testing::internal::CaptureStdout();
    EXPECT_EQ(agent::RunAgent(host, 2, argv), 0);
    const std::string output = testing::internal::GetCapturedStdout();

    EXPECT_EQ(output, "VtarnSvc -install          to install the service\n"
                      "VtarnSvc -remove           to remove the service\n"
                      "VtarnSvc -debug <params>   to run as a console app for debugging\n"
                      "\nStartServiceCtrlDispatcher being called.\n"
                      "This may take several seconds.  Please wait.\n");
    // No reports arrive, because the failing dispatcher never runs service main.
    EXPECT_TRUE(fake.reports.empty());
    EXPECT_EQ(fake.events, (std::vector<RecordedEvent>{ErrorEvent(u"VtarnService error: 1063",
                                                                  u"StartServiceCtrlDispatcher failed.")}));
}

// The first report is refused: the refusal is logged (when the event log can be reached), the
// RPC server is not started, and the service stops with the refusal's error as exit code.
TEST_F(ServiceHostTest, ARefusedFirstReportEndsTheStartWithItsError) {
    for (bool eventLogAvailable : {true, false}) {
        // Each pass uses a fresh fake and host. gFake is pointed back at the fixture's fake after
        // the loop, so TearDown checks that one.
        FakeSystem attempt;
        attempt.refusedReport = 1;
        attempt.eventLogAvailable = eventLogAvailable;
        gFake = &attempt;
        ServiceHost service(kFakeCalls);

        service.RunServiceDispatcher();

        // The refused start-pending report is followed only by stopped, whose exit code is the
        // refusal's ERROR_INVALID_HANDLE.
        EXPECT_EQ(attempt.reports, (std::vector<Status>{Report(SERVICE_START_PENDING, 0, 0, 1, 3000),
                                                        Report(SERVICE_STOPPED, SERVICE_ACCEPT_STOP,
                                                               ERROR_INVALID_HANDLE, 0, 0)}))
            << "event log available: " << eventLogAvailable;
        std::vector<RecordedEvent> expectedEvents;
        if (eventLogAvailable) {
            expectedEvents.push_back(ErrorEvent(u"VtarnService error: 6", u"SetServiceStatus"));
        }
        EXPECT_EQ(attempt.events, expectedEvents);
        // This pass's balance is checked here, because TearDown sees only the fixture's fake.
        EXPECT_EQ(attempt.openEventSources, 0);
    }
    gFake = &fake;
}

// When registration fails, service main has no status handle and gives up before its first report.
TEST_F(ServiceHostTest, WithoutAControlHandlerServiceMainReportsNothing) {
    fake.handlerRegistrationFails = true;

    host.RunServiceDispatcher();

    EXPECT_TRUE(fake.reports.empty());
    EXPECT_TRUE(fake.events.empty());
}

TEST_F(ServiceHostTest, AStartWithoutProtocolSequencesStopsWithTheLoggedError) {
    // All three protocol sequences are removed; the destructor reinstalls them when the test ends.
    agenttest::WithoutTransports none({u"ncalrpc", u"ncacn_ip_tcp", u"ncacn_np"});

    host.RunServiceDispatcher();

    // Five start-pending reports come before the failure. 1703 is RPC_S_PROTSEQ_NOT_SUPPORTED,
    // matching the event text.
    std::vector<Status> expected = StartPendingReports(5);
    expected.push_back(Report(SERVICE_STOPPED, SERVICE_ACCEPT_STOP, RPC_S_PROTSEQ_NOT_SUPPORTED, 0, 0));
    EXPECT_EQ(fake.reports, expected);
    EXPECT_EQ(fake.events, (std::vector<RecordedEvent>{
                               ErrorEvent(u"VtarnService error: 1703", u"RpcServerUseProtseq() failed\n")}));
}

// A registration step that fails is not logged, but the service does not stop as if all had
// gone well: the step's status is its exit code.
TEST_F(ServiceHostTest, AStartThatCannotReachTheEndpointMapStopsWithThatStatus) {
    // Every endpoint-map lookup answers RPC_S_SERVER_UNAVAILABLE. The resolver is cleared after
    // the run so later tests do not inherit it.
    rpc::SetEndpointMapperResolver([](std::u16string_view, rpc::EndpointMapperAddress&) -> RPC_STATUS {
        return RPC_S_SERVER_UNAVAILABLE;
    });

    host.RunServiceDispatcher();
    rpc::SetEndpointMapperResolver({});

    // Six start-pending reports, one more than the protocol-sequence failure produces, so this
    // failure comes one step later in the start-up.
    std::vector<Status> expected = StartPendingReports(6);
    expected.push_back(Report(SERVICE_STOPPED, SERVICE_ACCEPT_STOP, RPC_S_SERVER_UNAVAILABLE, 0, 0));
    EXPECT_EQ(fake.reports, expected);
    EXPECT_TRUE(fake.events.empty());
}

TEST_F(ServiceHostTest, InDebugModeNothingIsReportedOrLogged) {
    host.SetDebug(true);
    // The last error is set so that logging has an error to carry. Even so, debug mode sends no
    // event.
    SetLastError(ERROR_ACCESS_DENIED);

    EXPECT_TRUE(host.ReportStatus(SERVICE_START_PENDING, 0, 3000));
    EXPECT_TRUE(host.ReportStatus(SERVICE_RUNNING, 0, 0));
    host.AddToMessageLog(u"RpcServerUseProtseq() failed\n");

    EXPECT_TRUE(fake.reports.empty());
    EXPECT_TRUE(fake.events.empty());
}

} // namespace
