// NdrClientCall: a call on a client binding. The binding connects and binds on first use
// (presentation context negotiation, alter_context for a further interface), resolves a missing
// endpoint through the server computer's endpoint map, and reconnects after a broken connection.
#include "platform/rpc/BindingHandle.h"
#include "platform/rpc/EndpointMapClient.h"
#include "platform/rpc/FaultStatus.h"
#include "platform/rpc/PduBind.h"
#include "platform/rpc/PduStream.h"
#include "platform/rpc/Uuid.h"
#include "platform/text/Utf16.h"
#include "platform/win32/WinError.h"

#include <algorithm>
#include <new>

namespace rpc {
namespace {

// Bindings this thread is making a call on (a callback may call out again, but not on the
// binding whose call it serves).
thread_local std::vector<const BindingHandle*> tBindingsInCall;

// Records, for the life of the object, that this thread is making a call on the binding. The
// destructor pops the newest entry, so marks must end in the reverse order of their creation,
// which scoped objects guarantee.
class InCallMark {
public:
    explicit InCallMark(const BindingHandle& binding) { tBindingsInCall.push_back(&binding); }
    ~InCallMark() { tBindingsInCall.pop_back(); }
    InCallMark(const InCallMark&) = delete;
    InCallMark& operator=(const InCallMark&) = delete;
};

// Turns a context rejected in a bind_ack into a status. Any provider reason not listed falls back
// to RPC_S_CALL_FAILED_DNE.
RPC_STATUS StatusOfRejection(const pdu::ContextResult& result) {
    switch (result.reason) {
    case pdu::ProviderReason::AbstractSyntaxNotSupported:
        return RPC_S_UNKNOWN_IF;
    case pdu::ProviderReason::ProposedTransferSyntaxesNotSupported:
        return RPC_S_UNSUPPORTED_TRANS_SYN;
    case pdu::ProviderReason::LocalLimitExceeded:
        return RPC_S_SERVER_TOO_BUSY;
    default:
        return RPC_S_CALL_FAILED_DNE;
    }
}

// Turns a bind_nak reason into a status. Both congestion and a reached local limit report the
// server as too busy.
RPC_STATUS StatusOfNak(pdu::RejectReason reason) {
    switch (reason) {
    case pdu::RejectReason::TemporaryCongestion:
    case pdu::RejectReason::LocalLimitExceeded:
        return RPC_S_SERVER_TOO_BUSY;
    case pdu::RejectReason::ProtocolVersionNotSupported:
        return RPC_S_PROTOCOL_ERROR;
    case pdu::RejectReason::AuthenticationTypeNotRecognized:
        return RPC_S_UNKNOWN_AUTHN_SERVICE;
    default:
        return RPC_S_CALL_FAILED_DNE;
    }
}

RPC_STATUS Connect(BindingHandle& binding, const RPC_SYNTAX_IDENTIFIER& interfaceId) {
    std::shared_ptr<Transport> transport;
    RPC_STATUS status = FindTransport(binding.parts.protseq, transport);
    if (status != RPC_S_OK) {
        return status;
    }
    // A binding without an endpoint asks the server computer's endpoint map, using the interface
    // being called. The result is cached in resolvedEndpoint, so later reconnects reuse it without
    // another lookup.
    std::u16string endpoint = binding.parts.endpoint;
    bool resolved = endpoint.empty();
    if (resolved) {
        if (binding.resolvedEndpoint.empty()) {
            status = LookupEndpoint(binding.parts.networkAddress, interfaceId, binding.parts.protseq,
                                    binding.resolvedEndpoint);
            if (status != RPC_S_OK) {
                return status;
            }
        }
        endpoint = binding.resolvedEndpoint;
    }
    std::unique_ptr<Connection> connection;
    status = transport->Connect(binding.parts.networkAddress, endpoint, binding.credentials, connection);
    if (status != RPC_S_OK) {
        if (resolved) {
            // Only a looked-up endpoint is forgotten. An endpoint named in the binding itself is
            // kept and retried as it is.
            binding.resolvedEndpoint.clear(); // the server may be back on another endpoint next time
        }
        return status;
    }
    binding.association = std::make_unique<ClientAssociation>(std::move(connection));
    // The association's reply timeout comes from the binding when the connection is made. A
    // timeout changed on the binding later only takes effect after a reconnect.
    binding.association->channel.replyTimeoutMs = binding.callTimeoutMs;
    return RPC_S_OK;
}

// Binds `interfaceId` on the binding's association (bind on a new connection, alter_context on
// one already bound) and gives its context id.
RPC_STATUS BindContext(BindingHandle& binding, const RPC_SYNTAX_IDENTIFIER& interfaceId,
                       std::uint16_t& contextId) {
    ClientAssociation& association = *binding.association;
    // An interface that is already bound on this association reuses its context id without sending
    // anything.
    for (const auto& [syntax, id] : association.contexts) {
        if (syntax == interfaceId) {
            contextId = id;
            return RPC_S_OK;
        }
    }
    bool first = !association.bound;
    pdu::BindPdu bind;
    bind.callId = binding.nextCallId++;
    bind.maxXmitFrag = kMaxFragmentSize;
    bind.maxRecvFrag = kMaxFragmentSize;
    bind.assocGroupId = association.assocGroupId;
    // Context ids are numbered by how many contexts have been accepted: the first interface gets
    // 0, the next 1. A rejected proposal is not recorded, so its number is offered again on the
    // next attempt.
    auto newId = static_cast<std::uint16_t>(association.contexts.size());
    bind.contexts.push_back({newId, interfaceId, {NdrTransferSyntax}});
    Channel& channel = association.channel;
    // The first proposal on a connection is sent as bind, and every later one as alter_context on
    // the same association group.
    Bytes pdu = pdu::EncodeBind(bind, first ? pdu::PduType::Bind : pdu::PduType::AlterContext);
    if (channel.connection.Write(pdu) != IoResult::Ok) {
        channel.broken = true;
        return RPC_S_CALL_FAILED_DNE;
    }
    Bytes reply;
    FragmentRead read = ReadFragment(channel.connection, kMaxFragmentSize, -1, reply, channel.replyTimeoutMs);
    if (read != FragmentRead::Ok) {
        channel.broken = true;
        // A malformed reply is a protocol error, and a reply that does not arrive within
        // replyTimeoutMs reports the call as cancelled. In every failed read the channel is marked
        // broken, so Call drops the connection.
        return read == FragmentRead::Malformed  ? RPC_S_PROTOCOL_ERROR
               : read == FragmentRead::TimedOut ? RPC_S_CALL_CANCELLED
                                                : RPC_S_CALL_FAILED_DNE;
    }
    pdu::CommonHeader header;
    pdu::DecodeCommonHeader(reply, header);
    if (header.type == pdu::PduType::BindNak) {
        pdu::BindNakPdu nak;
        channel.broken = true; // the server closes the association after refusing it
        return pdu::DecodeBindNak(reply, nak) == RPC_S_OK ? StatusOfNak(nak.reason) : RPC_S_PROTOCOL_ERROR;
    }
    if (header.type == pdu::PduType::Fault) {
        pdu::FaultPdu fault;
        channel.broken = true;
        return pdu::DecodeFault(reply, fault) == RPC_S_OK ? pdu::StatusFromFaultCode(fault.status)
                                                          : RPC_S_PROTOCOL_ERROR;
    }
    pdu::BindAckPdu ack;
    // The ack must answer this proposal's call id with exactly one result. On the first bind, both
    // fragment sizes must also be at least kMinFragmentSize.
    if (pdu::DecodeBindAck(reply, ack) != RPC_S_OK || ack.callId != bind.callId || ack.results.size() != 1 ||
        (first && (ack.maxRecvFrag < kMinFragmentSize || ack.maxXmitFrag < kMinFragmentSize))) {
        channel.broken = true;
        return RPC_S_PROTOCOL_ERROR;
    }
    if (first) {
        // Outgoing fragments are capped at the smaller of the server's receive size and the local
        // maximum. For example, a server that accepts 4280 bytes limits sends to 4280 whenever
        // kMaxFragmentSize is larger.
        channel.maxXmitFrag = std::min<std::size_t>(ack.maxRecvFrag, kMaxFragmentSize);
        channel.maxRecvFrag = kMaxFragmentSize;
        association.assocGroupId = ack.assocGroupId;
        association.bound = true;
    }
    const pdu::ContextResult& result = ack.results[0];
    // A rejected context leaves the channel usable. The association stays bound, and contexts
    // already accepted on it keep working.
    if (result.result != pdu::ContextResultKind::Acceptance) {
        return StatusOfRejection(result);
    }
    association.contexts.emplace_back(interfaceId, newId);
    contextId = newId;
    return RPC_S_OK;
}

RPC_STATUS Call(BindingHandle& binding, const RPC_CLIENT_INTERFACE& clientInterface, std::uint32_t opnum,
                ByteView request, Bytes& reply) {
    // A connection that broke during an earlier call, or that the peer has closed, is dropped
    // here. The call then reconnects and binds again instead of writing to a dead socket.
    if (binding.association &&
        (binding.association->channel.broken || !binding.association->connection->IsOpen())) {
        binding.association.reset();
    }
    if (!binding.association) {
        RPC_STATUS status = Connect(binding, clientInterface.InterfaceId);
        if (status != RPC_S_OK) {
            return status;
        }
    }
    std::uint16_t contextId = 0;
    RPC_STATUS status = BindContext(binding, clientInterface.InterfaceId, contextId);
    if (status == RPC_S_OK) {
        pdu::RequestPdu call;
        // Binds and requests draw on one counter, so every PDU on the binding carries a fresh call
        // id.
        call.callId = binding.nextCallId++;
        call.contextId = contextId;
        // The cast is lossless because NdrClientCall refuses any opnum above 0xFFFF.
        call.opnum = static_cast<std::uint16_t>(opnum);
        if (!binding.parts.objectUuid.empty()) {
            call.objectUuid = ParseUuid(platform::Utf16ToUtf8(binding.parts.objectUuid).value_or(""));
        }
        status = CallOverChannel(binding.association->channel, call, request, reply,
                                 &clientInterface.Callbacks, clientInterface.CallbackCount);
    }
    // The association is dropped after a failed bind or call as well, so the next call starts on a
    // new connection.
    if (binding.association->channel.broken) {
        binding.association.reset();
    }
    return status;
}

} // namespace
} // namespace rpc

RPC_STATUS NdrClientCall(RPC_BINDING_HANDLE binding, const RPC_CLIENT_INTERFACE* clientInterface,
                         std::uint32_t opnum, rpc::ByteView request, rpc::Bytes& reply) {
    rpc::BindingHandle* handle = rpc::ToBinding(binding);
    // Server-side handles are refused, because only client bindings connect out.
    if (handle == nullptr || handle->isServer) {
        return RPC_S_INVALID_BINDING;
    }
    if (clientInterface == nullptr) {
        return RPC_S_UNKNOWN_IF;
    }
    // The request PDU has room for only a 16-bit opnum.
    if (opnum > 0xFFFF) {
        return RPC_S_PROCNUM_OUT_OF_RANGE;
    }
    // A callback running inside a call on this binding, on the same thread, gets
    // RPC_S_CALL_IN_PROGRESS. Without this check it would wait on callMutex, which this thread
    // already holds.
    if (std::find(rpc::tBindingsInCall.begin(), rpc::tBindingsInCall.end(), handle) !=
        rpc::tBindingsInCall.end()) {
        return RPC_S_CALL_IN_PROGRESS;
    }
    try {
        // The mark is set before the lock is taken and removed after it is released, so the check
        // above sees this call for the whole time the lock is held.
        rpc::InCallMark mark(*handle);
        std::lock_guard lock(handle->callMutex);
        reply.clear();
        return rpc::Call(*handle, *clientInterface, opnum, request, reply);
    } catch (const std::bad_alloc&) {
        return ERROR_OUTOFMEMORY;
    }
}
