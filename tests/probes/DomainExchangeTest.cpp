// Procedure 6 on two agents deployed on NODE1 and NODE2 of a lab, called as the console's node
// workers call them, at the same time, with the console's mailbox serving their callbacks: each
// reads its own domain from its computer's profile and compares it with the other's.
#include "agent/include/NodeAgentClient.h"
#include "console/deploy/AgentDeployment.h"
#include "console/run/RelayMailbox.h"
#include "platform/clock/Clock.h"
#include "platform/win32/WinError.h"
#include "tests/agent/AgentBinding.h"
#include "tests/lab/support/WorkstationLab.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <future>
#include <string>

namespace {

// The mailbox, counting the callbacks it serves by the caller's key (1, 2; any other as 0).
class CountingMailbox final : public nodeagent::CallbackRoutines {
public:
    RPC_STATUS RelayPost(LONG senderKey, LONG tag, const BYTE* data, LONG sizeA) override {
        ++posts[Index(senderKey)];
        return m_mailbox.RelayPost(senderKey, tag, data, sizeA);
    }
    RPC_STATUS RelayFetch(LONG callerKey, LONG tag, BYTE* data, LONG sizeA, LONG* size) override {
        ++fetches[Index(callerKey)];
        return m_mailbox.RelayFetch(callerKey, tag, data, sizeA, size);
    }
    void Clear() {
        m_mailbox.ClearRelayMailbox();
        for (std::size_t i = 0; i < 3; ++i) {
            posts[i] = 0;
            fetches[i] = 0;
        }
    }
    int Callbacks() const {
        int total = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            total += posts[i] + fetches[i];
        }
        return total;
    }

    std::array<std::atomic<int>, 3> posts{};
    std::array<std::atomic<int>, 3> fetches{};

private:
    static std::size_t Index(LONG key) { return key == 1 || key == 2 ? static_cast<std::size_t>(key) : 0; }

    console::run::RelayMailbox m_mailbox;
};

struct DomainAnswer {
    RPC_STATUS status = 0;
    std::u16string domain;
    std::u16string otherDomain;
    friend bool operator==(const DomainAnswer&, const DomainAnswer&) = default;
};

void PrintTo(const DomainAnswer& answer, std::ostream* out) {
    *out << answer.status << " \"" << std::string(answer.domain.begin(), answer.domain.end()) << "\" \""
         << std::string(answer.otherDomain.begin(), answer.otherDomain.end()) << "\"";
}

class DomainExchange : public labtest::WorkstationLab {
protected:
    DomainExchange() {
        platform::SetTimeScale(0.01); // the deployment's own waits; the agents keep the lab's scale
        m_nodes.Start("NODE2");
        for (const auto& [node, key] : {std::pair{u"NODE1", u"1"}, std::pair{u"NODE2", u"2"}}) {
            LPCWSTR arguments[] = {key};
            EXPECT_EQ(deploy::InstallAgent(node, 1, arguments), static_cast<DWORD>(ERROR_SUCCESS));
        }
        nodeagent::SetCallbackRoutines(&m_mailbox);
    }
    ~DomainExchange() override {
        nodeagent::SetCallbackRoutines(nullptr);
        deploy::RemoveAgent(u"NODE1");
        deploy::RemoveAgent(u"NODE2");
    }

    // Procedure 6 on `node`'s agent with the console's buffer sizes.
    static DomainAnswer CheckDomain(const agenttest::AgentBinding& agent, const WCHAR* otherNode) {
        WCHAR domain[256] = {};
        WCHAR otherDomain[256] = {};
        DomainAnswer answer;
        answer.status = nodeagent::CheckDomain(agent.Handle(), otherNode, domain, 256, otherDomain, 256);
        answer.domain = domain;
        answer.otherDomain = otherDomain;
        return answer;
    }

    CountingMailbox m_mailbox;
    agenttest::AgentBinding m_node1{u"ncacn_np:NODE1"};
    agenttest::AgentBinding m_node2{u"ncacn_np:NODE2"};
};

TEST_F(DomainExchange, BothNodesCompareTheirDomainsThroughTheMailbox) {
    struct Case {
        const char* title;
        const char* node2Profile; // NODE1 stays a member of TARNDOM
        DomainAnswer node1;
        DomainAnswer node2;
    };
    const Case cases[] = {
        {"same domain", "", {0, u"TARNDOM", u""}, {0, u"TARNDOM", u""}},
        {"names differing in case",
         "[membership]\ndomain = \"TarnDom\"\n",
         {4, u"TARNDOM", u"TarnDom"},
         {4, u"TarnDom", u"TARNDOM"}},
        {"another domain",
         "[membership]\ndomain = \"OTHERDOM\"\n",
         {4, u"TARNDOM", u"OTHERDOM"},
         {4, u"OTHERDOM", u"TARNDOM"}},
        // The peer posts an empty message at once, so node 1 does not wait out its attempts.
        {"workgroup peer", "[membership]\nworkgroup = \"LABGROUP\"\n", {5, u"TARNDOM", u""}, {2, u"", u""}},
        {"peer that cannot read its policy",
         "[lsa]\nfailure = \"query\"\n",
         {5, u"TARNDOM", u""},
         {1, u"", u""}},
    };
    for (const Case& c : cases) {
        m_lab.Write("NODE2/machine.toml", c.node2Profile);
        m_mailbox.Clear();
        auto node1 = std::async(std::launch::async, [&] { return CheckDomain(m_node1, u"NODE2"); });
        auto node2 = std::async(std::launch::async, [&] { return CheckDomain(m_node2, u"NODE1"); });
        EXPECT_EQ(node1.get(), c.node1) << c.title;
        EXPECT_EQ(node2.get(), c.node2) << c.title;
        // Each posts once; node 1 fetches at most once more than the message took to arrive.
        EXPECT_EQ(m_mailbox.posts[1], 1) << c.title;
        EXPECT_EQ(m_mailbox.posts[2], 1) << c.title;
        EXPECT_LT(m_mailbox.fetches[1], 10) << c.title;
    }
}

TEST_F(DomainExchange, ASilentPeerCostsTenFetchesAndGives3) {
    // Only node 1 is asked; node 2's message never comes.
    EXPECT_EQ(CheckDomain(m_node1, u"NODE2"), (DomainAnswer{3, u"TARNDOM", u""}));
    EXPECT_EQ(m_mailbox.posts[1], 1);
    EXPECT_EQ(m_mailbox.fetches[1], 10);
}

TEST_F(DomainExchange, WithoutAnOtherNodeNothingIsExchanged) {
    m_lab.Write("NODE2/machine.toml", "[membership]\nworkgroup = \"LABGROUP\"\n");
    EXPECT_EQ(CheckDomain(m_node1, nullptr), (DomainAnswer{0, u"TARNDOM", u""}));
    EXPECT_EQ(CheckDomain(m_node2, nullptr), (DomainAnswer{2, u"", u""}));
    EXPECT_EQ(m_mailbox.Callbacks(), 0);
}

} // namespace
