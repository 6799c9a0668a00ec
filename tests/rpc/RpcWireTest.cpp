// Raw PDUs from a plain socket: what a server makes of input no well-behaved client sends.
#include "platform/rpc/FaultStatus.h"
#include "platform/rpc/PduBind.h"
#include "platform/rpc/PduCall.h"
#include "tests/rpc/support/RawConnection.h"
#include "tests/rpc/support/ServerFixture.h"

#include <optional>
#include <thread>

namespace {

using namespace rpc::pdu;
using rpc::Bytes;
using rpctest::ClientBinding;

using rpctest::PortOf;
using rpctest::RawConnection;
using rpctest::TestInterfaceBind;

// A Ping request with call id 2 and an empty stub. The defaults make it a whole call with no
// allocation hint.
Bytes Request(std::uint16_t contextId, std::uint8_t flags = kWholeCall, std::uint32_t allocHint = 0) {
    RequestPdu request;
    request.callId = 2;
    request.flags = flags;
    request.contextId = contextId;
    request.opnum = rpctest::Ping;
    request.allocHint = allocHint;
    return EncodeRequest(request);
}

// Writes the bytes over the PDU at offset. If they would run past the end, the PDU is returned
// unchanged.
Bytes Patched(Bytes pdu, std::size_t offset, std::initializer_list<std::uint8_t> bytes) {
    if (offset + bytes.size() <= pdu.size()) {
        std::copy(bytes.begin(), bytes.end(), pdu.begin() + static_cast<std::ptrdiff_t>(offset));
    }
    return pdu;
}

Bytes Truncated(Bytes pdu, std::size_t length) {
    pdu.resize(length);
    return pdu;
}

Bytes Joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// A bind carrying an 8-byte authentication trailer with 4 bytes of credentials.
Bytes AuthenticatedBind() {
    // Offset 8 is the low byte of the fragment length (the field the big-endian case patches), so
    // the grown size is written there. Offset 10 takes the 4 bytes of credentials.
    Bytes pdu = TestInterfaceBind();
    Bytes trailer = {10, 2, 0, 0, 1, 0, 0, 0, 0xde, 0xad, 0xbe, 0xef};
    pdu.insert(pdu.end(), trailer.begin(), trailer.end());
    pdu[8] = static_cast<std::uint8_t>(pdu.size());
    pdu[10] = 4;
    return pdu;
}

struct Expected {
    // When set, the first byte at offset 2 of the answer must equal this type, and faults and
    // bind_naks are decoded to check code.
    std::optional<PduType> reply; // nullopt: the connection is closed without an answer
    std::uint32_t code = 0;       // the fault status or the bind_nak reason
    // If false, a follow-up Ping on context 0 must still be answered, which shows the error ended
    // only the call.
    bool closedAfter = true;
};

struct WireCase {
    const char* name;
    bool bindFirst;
    Bytes sent;
    Expected expected;
};

class RpcWire : public rpctest::ServerFixture {};

TEST_F(RpcWire, MalformedPdusAreAnsweredOrCutOffWhileTheServerGoesOn) {
    std::uint16_t port = PortOf(ServerBinding(u"ncacn_ip_tcp"));
    // Clearing the first data-representation byte marks the PDU big-endian. A stubless request is
    // 16 header bytes plus 8 request bytes, so frag_length is rewritten as 24 in big-endian order
    // to keep the header consistent.
    Bytes bigEndianRequest = Patched(Request(0), 4, {0x00});
    bigEndianRequest = Patched(bigEndianRequest, 8, {0x00, 0x18}); // frag_length 24, big-endian
    // Each case gets a fresh connection. Cases with bindFirst set first establish context 0 with a
    // bind that must be acknowledged.
    const WireCase cases[] = {
        {"truncated header", false, Truncated(TestInterfaceBind(), 10), {}},
        {"fragment length below the header", false, Patched(TestInterfaceBind(), 8, {8, 0}), {}},
        {"fragment length beyond the largest fragment",
         false,
         Patched(TestInterfaceBind(), 8, {0x70, 0x17}),
         {}},
        {"another protocol version",
         false,
         Patched(TestInterfaceBind(), 0, {4}),
         {PduType::BindNak, static_cast<std::uint32_t>(RejectReason::ProtocolVersionNotSupported)}},
        {"fragment sizes below the minimum",
         false,
         TestInterfaceBind(100),
         {PduType::BindNak, static_cast<std::uint32_t>(RejectReason::LocalLimitExceeded)}},
        {"authentication in the bind",
         false,
         AuthenticatedBind(),
         {PduType::BindNak, static_cast<std::uint32_t>(RejectReason::AuthenticationTypeNotRecognized)}},
        {"context list longer than the bind",
         false,
         Patched(TestInterfaceBind(), 24, {3}),
         {PduType::BindNak, static_cast<std::uint32_t>(RejectReason::NotSpecified)}},
        {"request before bind", false, Request(0), {PduType::Fault, nca_s_proto_error}},
        {"second bind",
         true,
         TestInterfaceBind(),
         {PduType::BindNak, static_cast<std::uint32_t>(RejectReason::NotSpecified)}},
        {"unknown context id", true, Request(7), {PduType::Fault, nca_s_unk_if, false}},
        {"big-endian stub data", true, bigEndianRequest, {PduType::Fault, RPC_X_BAD_STUB_DATA, false}},
        {"two first fragments",
         true,
         Joined({Request(0, PFC_FIRST_FRAG), Request(0, PFC_FIRST_FRAG)}),
         {PduType::Fault, nca_s_proto_error}},
        {"a last fragment without a first",
         true,
         Request(0, PFC_LAST_FRAG),
         {PduType::Fault, nca_s_proto_error}},
        {"huge allocation hint", true, Request(0, kWholeCall, 0xFFFFFFFF), {PduType::Response, 0, false}},
        {"connectionless PDU type", true, Patched(Request(0), 2, {1}), {}},
    };
    for (const WireCase& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection raw(port);
        ASSERT_TRUE(raw.Connected());
        if (c.bindFirst) {
            raw.Send(TestInterfaceBind());
            auto ack = raw.Receive();
            ASSERT_TRUE(ack.has_value());
            ASSERT_EQ(static_cast<PduType>((*ack)[2]), PduType::BindAck);
        }
        raw.Send(c.sent);
        // Only the truncated header is shorter than the common header; ending the sending side
        // lets the server see end of file instead of waiting for the rest of it.
        if (!c.bindFirst && c.sent.size() < kCommonHeaderSize) {
            raw.EndSending();
        }
        auto answer = raw.Receive();
        // The answer's presence must match the case: no answer means the server closed the
        // connection without replying.
        ASSERT_EQ(answer.has_value(), c.expected.reply.has_value());
        if (answer) {
            ASSERT_EQ(static_cast<PduType>((*answer)[2]), *c.expected.reply);
            if (*c.expected.reply == PduType::Fault) {
                FaultPdu fault;
                ASSERT_EQ(DecodeFault(*answer, fault), RPC_S_OK);
                EXPECT_EQ(fault.status, c.expected.code);
            } else if (*c.expected.reply == PduType::BindNak) {
                BindNakPdu nak;
                ASSERT_EQ(DecodeBindNak(*answer, nak), RPC_S_OK);
                EXPECT_EQ(static_cast<std::uint32_t>(nak.reason), c.expected.code);
            }
            if (c.expected.closedAfter) {
                EXPECT_FALSE(raw.Receive().has_value());
            } else {
                raw.Send(Request(0));
                auto next = raw.Receive();
                ASSERT_TRUE(next.has_value());
                EXPECT_EQ(static_cast<PduType>((*next)[2]), PduType::Response);
            }
        }
    }
    // After all the malformed input, an ordinary client is still served.
    ClientBinding binding(ServerBinding(u"ncacn_ip_tcp"));
    rpc::Bytes reply;
    EXPECT_EQ(binding.Call(rpctest::Ping, {}, reply), RPC_S_OK);
}

TEST_F(RpcWire, AConnectionStuckMidFragmentHoldsUpNoOtherCaller) {
    std::u16string server = ServerBinding(u"ncacn_ip_tcp");
    // The stuck connection sends the first 20 bytes of a bind and never the rest, so the server
    // has an incomplete PDU pending on it.
    RawConnection stuck(PortOf(server));
    ASSERT_TRUE(stuck.Connected());
    Bytes bind = TestInterfaceBind();
    stuck.Send(rpc::ByteView(bind).first(20)); // and never the rest
    ClientBinding binding(server);
    rpc::Bytes reply;
    // The Echo must complete while the other connection still holds a partial bind, which shows
    // that one stalled read does not block other callers.
    EXPECT_EQ(binding.Call(rpctest::Echo, rpctest::Pattern(5000), reply), RPC_S_OK);
    EXPECT_EQ(reply, rpctest::Pattern(5000));
    // Stopping the server is not held up by the stuck connection either (TearDown waits).
}

} // namespace
