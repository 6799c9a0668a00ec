// The agent's RPC server as the console meets it: registered on the protocol sequences the
// run time offers, found through the endpoint map, serving Ping to everyone and every other
// procedure only to an authenticated caller who administers the computer, and answering the procedures whose
// probes are not built yet with ERROR_CALL_NOT_IMPLEMENTED.
#include "tests/agent/AgentBinding.h"
#include "tests/agent/ServerHarness.h"
#include "tests/agent/TestTransports.h"
#include "tests/lab/support/NodeProcesses.h"
#include "tests/lab/support/TempLab.h"

#include "agent/endpoint/NodeKey.h"
#include "agent/include/NodeAgent.h"
#include "agent/include/NodeAgentClient.h"
#include "platform/lab/LabEnvironment.h"
#include "platform/rpc/EndpointMapClient.h"
#include "platform/win32/WinError.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace agenttest;
using namespace nodeagent;

// This process as a process of NODE1 of a running lab whose Administrator, the authenticated
// pipes' caller, administers NODE1, so that the server can ask NODE1 whether its caller may.
class AsAProcessOfNode1 {
public:
    AsAProcessOfNode1()
        : m_ports(labtest::FreePorts(3)),
          m_labVariable(platform::lab::kLabVariable, (m_lab.WriteStandard(m_ports), m_lab.Folder().string())),
          m_computer(platform::lab::kComputerVariable, "NODE1"),
          m_computerFolder(platform::lab::kComputerDirVariable,
                           (m_lab.Folder() / "state" / "NODE1").string()),
          m_account(platform::lab::kAccountVariable, std::nullopt), m_nodes(m_lab) {
        m_nodes.Start("NODE1");
    }

private:
    labtest::TempLab m_lab;
    std::vector<std::uint16_t> m_ports;
    labtest::ScopedVariable m_labVariable;
    labtest::ScopedVariable m_computer;
    labtest::ScopedVariable m_computerFolder;
    labtest::ScopedVariable m_account;
    labtest::NodeProcesses m_nodes;
};

// One server for the suite, started with "2" like the console's second node, on a run time
// that has no local transport: of the four protocol sequences only "ncacn_ip_tcp" and
// "ncacn_np" can be registered.
class AgentRpcServer : public testing::Test {
protected:
    static void SetUpTestSuite() {
        node1 = new AsAProcessOfNode1;
        InstallAuthenticatedPipes();
        WithoutTransports noLocalRpc({u"ncalrpc"});
        host = new RecordingHost;
        server = new BackgroundServer({u"VtarnService", u"2"}, *host);
        host->WaitUntilRunning();
    }
    static void TearDownTestSuite() {
        delete server;
        delete host;
        delete node1;
    }

    static AsAProcessOfNode1* node1;
    static RecordingHost* host;
    static BackgroundServer* server;
};

AsAProcessOfNode1* AgentRpcServer::node1 = nullptr;
RecordingHost* AgentRpcServer::host = nullptr;
BackgroundServer* AgentRpcServer::server = nullptr;

TEST_F(AgentRpcServer, ReportsEachStartupStepThenRunning) {
    EXPECT_EQ(host->Reports(), FullStartupReports());
    EXPECT_TRUE(host->Events().empty());
}

TEST_F(AgentRpcServer, TakesTheNodeKeyFromItsStartArgument) {
    EXPECT_EQ(agent::NodeKey(), 2);
}

struct AccessCase {
    const char* name;
    const WCHAR* stringBinding;
    std::function<RPC_STATUS(handle_t)> call;
    RPC_STATUS expected;
};

RPC_STATUS CallRunCommand(handle_t binding) {
    WCHAR command[kCommandChars] = u"ping -n 1 10.0.0.2";
    WCHAR output[kCommandOutputChars];
    LONG length = -1;
    return RunCommand(binding, command, kCommandChars, output, kCommandOutputChars, &length);
}

RPC_STATUS CallTestStorage(handle_t binding) {
    auto record = std::make_unique<WCHAR[]>(kStorageRecordChars);
    return TestStorage(binding, u"NODE1", 0, record.get(), kStorageRecordChars);
}

TEST_F(AgentRpcServer, ServesAnonymousCallersOnlyPing) {
    const AccessCase cases[] = {
        {"Ping over authenticated pipes", u"ncacn_np:", Ping, RPC_S_OK},
        {"CheckAccess over authenticated pipes", u"ncacn_np:", CheckAccess, RPC_S_OK},
        {"Ping over TCP", u"ncacn_ip_tcp:", Ping, RPC_S_OK},
        {"CheckAccess over TCP", u"ncacn_ip_tcp:", CheckAccess, ERROR_ACCESS_DENIED},
        {"RunCommand over TCP", u"ncacn_ip_tcp:", CallRunCommand, ERROR_ACCESS_DENIED},
        {"TestStorage over TCP", u"ncacn_ip_tcp:", CallTestStorage, ERROR_ACCESS_DENIED},
    };
    for (const AccessCase& c : cases) {
        AgentBinding binding(c.stringBinding);
        ASSERT_NE(binding.Handle(), nullptr) << c.name;
        EXPECT_EQ(c.call(binding.Handle()), c.expected) << c.name;
    }
}

// A server of its own, to look at what its stop leaves behind.
TEST(AgentRpcServerStop, UnregistersItsEndpointsAndStopsAnswering) {
    InstallAuthenticatedPipes();
    RecordingHost host;
    BackgroundServer server({u"VtarnService"}, host);
    host.WaitUntilRunning();
    std::u16string endpoint;
    ASSERT_EQ(rpc::LookupEndpoint(u"", kInterfaceId, u"ncacn_np", endpoint), RPC_S_OK);
    AgentBinding binding(u"ncacn_np:");
    ASSERT_EQ(Ping(binding.Handle()), RPC_S_OK);

    EXPECT_EQ(server.Stop(), RPC_S_OK);

    EXPECT_EQ(rpc::LookupEndpoint(u"", kInterfaceId, u"ncacn_np", endpoint), EPT_S_NOT_REGISTERED);
    AgentBinding after(u"ncacn_np:");
    EXPECT_NE(Ping(after.Handle()), RPC_S_OK);
}

} // namespace
