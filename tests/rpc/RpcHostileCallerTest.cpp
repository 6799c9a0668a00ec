// Callers that start and never finish: connections that never bind, one address holding many
// connections, and call bodies that never end. The server closes or refuses them, and the
// ordinary client of the test keeps being served meanwhile.
#include "platform/rpc/FaultStatus.h"
#include "platform/rpc/PduCall.h"
#include "platform/rpc/ServerRuntime.h"
#include "tests/rpc/support/RawConnection.h"
#include "tests/rpc/support/ServerFixture.h"

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using rpc::Bytes;
using rpctest::ClientBinding;
using rpctest::RawConnection;

// The peer address of the hostile connections; the ordinary client connects from 127.0.0.1.
constexpr const char* kOtherPeer = "127.0.0.2";

// Small bounds for the duration of one test; the defaults come back at its end.
class LimitsScope {
public:
    explicit LimitsScope(const rpc::ServerLimits& limits) : m_saved(rpc::ServerRuntime::Instance().Limits()) {
        rpc::ServerRuntime::Instance().SetLimits(limits);
    }
    ~LimitsScope() { rpc::ServerRuntime::Instance().SetLimits(m_saved); }
    LimitsScope(const LimitsScope&) = delete;
    LimitsScope& operator=(const LimitsScope&) = delete;

private:
    rpc::ServerLimits m_saved;
};

// One fragment of a call to Echo on context 0 carrying `stub`.
Bytes EchoFragment(std::uint8_t flags, rpc::ByteView stub) {
    rpc::pdu::RequestPdu request;
    request.callId = 2;
    request.flags = flags;
    request.opnum = rpctest::Echo;
    request.allocHint = 16 * 1024 * 1024; // the claim of a caller that wants the most
    request.stub = stub;
    return rpc::pdu::EncodeRequest(request);
}

// How many of `connections` the server closes, waiting until `expected` are closed (or the hang
// guard passes).
std::size_t CountClosed(std::vector<std::unique_ptr<RawConnection>>& connections, std::size_t expected) {
    std::vector<bool> closed(connections.size(), false);
    std::size_t count = 0;
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(rpctest::kHangGuardMs);
    while (count < expected && std::chrono::steady_clock::now() < giveUp) {
        for (std::size_t i = 0; i < connections.size(); ++i) {
            if (!closed[i] && connections[i]->ClosedWithin(0)) {
                closed[i] = true;
                ++count;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return count;
}

// Waits until the server holds `bytes` of unfinished call bodies (or the hang guard passes).
void AwaitUnfinishedBytes(std::size_t bytes) {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(rpctest::kHangGuardMs);
    while (rpc::ServerRuntime::Instance().UnfinishedCallBytes() < bytes &&
           std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

class RpcHostileCaller : public rpctest::ServerFixture {
protected:
    // The ordinary client: a fresh binding and an Echo of `size` bytes, answered in full.
    void ExpectOrdinaryCallServed(std::size_t size = 1000) {
        ClientBinding binding(ServerBinding(u"ncacn_ip_tcp"));
        Bytes reply;
        EXPECT_EQ(binding.Call(rpctest::Echo, rpctest::Pattern(size), reply), RPC_S_OK);
        EXPECT_EQ(reply, rpctest::Pattern(size));
    }

    static std::uint16_t Port() { return rpctest::PortOf(ServerBinding(u"ncacn_ip_tcp")); }
};

TEST_F(RpcHostileCaller, AConnectionThatDoesNotBindInTimeIsClosed) {
    rpc::ServerLimits limits;
    limits.bindTimeoutMs = 300;
    LimitsScope scope(limits);
    struct Case {
        const char* name;
        std::size_t bytesSent; // of a bind
    };
    for (const Case& c : {Case{"nothing sent", 0}, Case{"a bind begun and left", 20}}) {
        SCOPED_TRACE(c.name);
        RawConnection idle(Port(), kOtherPeer);
        ASSERT_TRUE(idle.Connected());
        Bytes bind = rpctest::TestInterfaceBind();
        idle.Send(rpc::ByteView(bind).first(c.bytesSent));
        EXPECT_TRUE(idle.ClosedWithin(rpctest::kHangGuardMs));
    }
    // A connection that binds in time is served as long as its client wants.
    RawConnection bound(Port(), kOtherPeer);
    bound.Send(rpctest::TestInterfaceBind());
    ASSERT_TRUE(bound.Receive().has_value());
    EXPECT_FALSE(bound.ClosedWithin(600));
}

TEST_F(RpcHostileCaller, OnePeerHoldsOnlyItsShareOfConnectionsWhileOthersAreServed) {
    rpc::ServerLimits limits;
    limits.connectionsPerPeer = 64;
    LimitsScope scope(limits);
    constexpr std::size_t kHeld = 300;
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (std::size_t i = 0; i < kHeld; ++i) {
        idle.push_back(std::make_unique<RawConnection>(Port(), kOtherPeer));
        ASSERT_TRUE(idle.back()->Connected());
    }
    EXPECT_EQ(CountClosed(idle, kHeld - limits.connectionsPerPeer), kHeld - limits.connectionsPerPeer);
    for (int call = 0; call < 5; ++call) {
        ExpectOrdinaryCallServed();
    }
}

TEST_F(RpcHostileCaller, CallBodiesStillArrivingShareOneBudget) {
    rpc::ServerLimits limits;
    limits.unfinishedCallBytes = 1024 * 1024;
    LimitsScope scope(limits);
    const Bytes part = rpctest::Pattern(4096);
    const std::size_t partsInBudget = limits.unfinishedCallBytes / part.size();
    // Two callers begin calls that do not end: the first takes 3/4 of the budget, the second the
    // rest.
    RawConnection first(Port(), kOtherPeer);
    RawConnection second(Port(), kOtherPeer);
    for (RawConnection* caller : {&first, &second}) {
        caller->Send(rpctest::TestInterfaceBind());
        ASSERT_TRUE(caller->Receive().has_value());
    }
    const std::size_t firstParts = partsInBudget * 3 / 4;
    for (std::size_t i = 0; i < firstParts; ++i) {
        first.Send(EchoFragment(i == 0 ? rpc::pdu::PFC_FIRST_FRAG : 0, part));
    }
    for (std::size_t i = 0; i < partsInBudget - firstParts; ++i) {
        second.Send(EchoFragment(i == 0 ? rpc::pdu::PFC_FIRST_FRAG : 0, part));
    }
    AwaitUnfinishedBytes(limits.unfinishedCallBytes);
    // A call in one fragment holds nothing while it arrives and is served with the budget spent.
    ExpectOrdinaryCallServed();

    // The second caller goes beyond: it is refused, and only its connection is closed.
    second.Send(EchoFragment(0, part));
    std::optional<Bytes> refusal = second.Receive();
    ASSERT_TRUE(refusal.has_value());
    rpc::pdu::FaultPdu fault;
    ASSERT_EQ(rpc::pdu::DecodeFault(*refusal, fault), RPC_S_OK);
    EXPECT_EQ(rpc::pdu::StatusFromFaultCode(fault.status), RPC_S_SERVER_TOO_BUSY);
    EXPECT_FALSE(second.Receive().has_value());
    // What the refused caller held is given back: a call that needs it is served.
    ExpectOrdinaryCallServed(limits.unfinishedCallBytes / 5);

    // The first caller finishes its call after all and has it answered whole.
    first.Send(EchoFragment(rpc::pdu::PFC_LAST_FRAG, part));
    std::size_t answered = 0;
    for (std::optional<Bytes> pdu = first.Receive(); pdu; pdu = first.Receive()) {
        rpc::pdu::ResponsePdu response;
        ASSERT_EQ(rpc::pdu::DecodeResponse(*pdu, response), RPC_S_OK);
        answered += response.stub.size();
        if (response.flags & rpc::pdu::PFC_LAST_FRAG) {
            break;
        }
    }
    EXPECT_EQ(answered, (firstParts + 1) * part.size());
    // Once it is done the whole budget is free again.
    ExpectOrdinaryCallServed(limits.unfinishedCallBytes * 9 / 10);
}

} // namespace
