// The console's stubs and the agent's dispatcher over the real RPC runtime in one process: a
// routine that calls back into the console during its call, a raised status, a whole record.
#include "tests/contract/InProcessAgent.h"

#include "platform/win32/WinError.h"

#include <gtest/gtest.h>

namespace {

using namespace contracttest;
using testing::_;
using testing::NiceMock;

// The console's callbacks are mocks too.
class NodeAgentOverRuntime : public InProcessAgent {
protected:
    // The base class makes the binding first, and then the console's mock is installed for
    // callbacks made during this test's calls.
    void SetUp() override {
        InProcessAgent::SetUp();
        nodeagent::SetCallbackRoutines(&m_console);
    }

    // The callback routines are cleared before the base tear-down and before m_console is
    // destroyed. Without this, a later callback could still be routed to the destroyed mock.
    void TearDown() override {
        nodeagent::SetCallbackRoutines(nullptr);
        InProcessAgent::TearDown();
    }

    NiceMock<MockCallbackRoutines> m_console;
};

// The agent's routine calls back into the console while the console's own call is still in
// progress. The callback comes back through the runtime to m_console.
TEST_F(NodeAgentOverRuntime, ARoutineFetchesFromTheConsoleDuringItsCall) {
    EXPECT_CALL(m_console, RelayFetch(2, 0x40000, _, 16, _))
        .WillOnce([](LONG, LONG, BYTE* data, LONG, LONG* size) {
            data[0] = 'D';
            *size = 1;
            return RPC_STATUS{0};
        });
    EXPECT_CALL(*s_routines, CheckDomain(_, _, _, nodeagent::kDomainChars, _, nodeagent::kOtherDomainChars))
        .WillOnce([](handle_t, const WCHAR* otherNode, WCHAR* domain, LONG, WCHAR* otherDomain, LONG) {
            EXPECT_EQ(TextOf(otherNode), std::u16string(u"NODE1"));
            BYTE data[16];
            LONG size = 0;
            EXPECT_EQ(nodeagent::RelayFetch(2, 0x40000, data, 16, &size), 0);
            EXPECT_EQ(size, 1);
            Put(domain, u"LAB");
            // The byte the console sent, 'D', is widened into a WCHAR. The console then reads it
            // back as "D".
            otherDomain[0] = static_cast<WCHAR>(data[0]);
            return RPC_STATUS{4};
        });
    WCHAR domain[nodeagent::kDomainChars];
    WCHAR otherDomain[nodeagent::kOtherDomainChars];
    EXPECT_EQ(nodeagent::CheckDomain(m_binding, u"NODE1", domain, nodeagent::kDomainChars, otherDomain,
                                     nodeagent::kOtherDomainChars),
              4);
    EXPECT_EQ(std::u16string(domain), u"LAB");
    EXPECT_EQ(std::u16string(otherDomain), u"D");
}

// RpcRaiseException inside the routine comes back to the console as the call's status. The Ping
// that follows shows the binding still works.
TEST_F(NodeAgentOverRuntime, ARaisedStatusAndACallbackOutsideACallComeBackAsStatuses) {
    EXPECT_CALL(*s_routines, CheckAccess(_)).WillOnce([](handle_t) -> RPC_STATUS {
        RpcRaiseException(ERROR_ACCESS_DENIED);
    });
    EXPECT_EQ(nodeagent::CheckAccess(m_binding), ERROR_ACCESS_DENIED);
    EXPECT_EQ(nodeagent::Ping(m_binding), 0);
    // A callback made outside any agent call has no call to ride on, so it returns
    // RPC_S_NO_CALL_ACTIVE.
    EXPECT_EQ(nodeagent::RelayPost(1, 0x40000, nullptr, 0), RPC_S_NO_CALL_ACTIVE);
}

TEST_F(NodeAgentOverRuntime, TheStorageRecordTravelsWhole) {
    EXPECT_CALL(*s_routines, TestStorage(_, nullptr, 0, _, nodeagent::kStorageRecordChars))
        .WillOnce([](handle_t, const WCHAR*, LONG, WCHAR* record, LONG size) {
            std::fill(record, record + size - 1, u'R');
            return RPC_STATUS{0};
        });
    std::vector<WCHAR> record(nodeagent::kStorageRecordChars, u'?');
    EXPECT_EQ(nodeagent::TestStorage(m_binding, nullptr, 0, record.data(), nodeagent::kStorageRecordChars),
              0);
    // The routine never writes the last character, so it keeps the agent's zero fill. The text
    // therefore reads kStorageRecordChars - 1 long.
    EXPECT_EQ(std::u16string(record.data()).size(), std::size_t(nodeagent::kStorageRecordChars - 1));
}

} // namespace
