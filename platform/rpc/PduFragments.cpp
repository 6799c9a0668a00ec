/*
 * Splits an outgoing call body into request or response fragments, and joins incoming fragments
 * back into one body. SendFragments picks a stub size per fragment, copies the call description
 * into each fragment, sets the first/last flags and alloc_hint, encodes it, and passes it to the
 * sink in order. Reassembler follows one call at a time. A first fragment starts the call, later
 * fragments must match its call id and key, and the last one marks it complete until Take or Reset
 * clears it.
 */
#include "platform/rpc/PduFragments.h"

#include "platform/win32/WinError.h"

#include <algorithm>

namespace rpc::pdu {
namespace {

// Cuts `body` into stub parts that fit `maxFragment` after a header of `headerSize` bytes
// (rounded down to a multiple of 8) and sends each as a fragment of `call`.
template <typename Pdu>
RPC_STATUS SendFragments(const Pdu& call, std::size_t headerSize, ByteView body, std::size_t maxFragment,
                         Bytes (*encode)(const Pdu&), const FragmentSink& sink) {
    // For example, maxFragment 100 with a 24-byte header leaves 76, which rounds down to 72.
    std::size_t part = maxFragment > headerSize ? std::min(maxFragment, kMaxPduSize) - headerSize : 0;
    part = part / 8 * 8;
    if (part == 0) {
        return ERROR_INVALID_PARAMETER;
    }
    std::size_t offset = 0;
    do {
        Pdu fragment = call;
        // The final part may be shorter. An empty body still gives one zero-length fragment
        // carrying both the first and last flags.
        std::size_t length = std::min(part, body.size() - offset);
        // The caller's flags are discarded. EncodeRequest sets the object-UUID flag again from
        // objectUuid.
        fragment.flags = 0;
        if (offset == 0) {
            fragment.flags |= PFC_FIRST_FRAG;
        }
        if (offset + length == body.size()) {
            fragment.flags |= PFC_LAST_FRAG;
        }
        // This counts the bytes still to send. A 200-byte body in 72-byte parts gets hints 200,
        // 128 and 56.
        fragment.allocHint =
            static_cast<std::uint32_t>(std::min<std::size_t>(body.size() - offset, 0xFFFFFFFFu));
        fragment.stub = body.subspan(offset, length);
        Bytes encoded = encode(fragment);
        if (encoded.empty()) {
            return ERROR_INVALID_PARAMETER;
        }
        // The first sink failure stops sending; fragments already passed to the sink stay sent.
        RPC_STATUS status = sink(encoded);
        if (status != RPC_S_OK) {
            return status;
        }
        offset += length;
    } while (offset < body.size());
    return RPC_S_OK;
}

} // namespace

RPC_STATUS SendRequestFragments(const RequestPdu& call, ByteView body, std::size_t maxFragment,
                                const FragmentSink& sink) {
    std::size_t headerSize = kRequestHeaderSize + (call.objectUuid ? 16 : 0);
    return SendFragments(call, headerSize, body, maxFragment, EncodeRequest, sink);
}

RPC_STATUS SendResponseFragments(const ResponsePdu& call, ByteView body, std::size_t maxFragment,
                                 const FragmentSink& sink) {
    return SendFragments(call, kResponseHeaderSize, body, maxFragment, EncodeResponse, sink);
}

RPC_STATUS Reassembler::Add(const RequestPdu& fragment) {
    // The context id goes in the high 16 bits and opnum in the low 16: context 1, opnum 5 gives
    // 0x00010005. Responses key on the context id alone.
    std::uint32_t key = static_cast<std::uint32_t>(fragment.contextId) << 16 | fragment.opnum;
    return AddPart(fragment.callId, fragment.flags, key, fragment.stub);
}

RPC_STATUS Reassembler::Add(const ResponsePdu& fragment) {
    return AddPart(fragment.callId, fragment.flags, fragment.contextId, fragment.stub);
}

RPC_STATUS Reassembler::AddPart(std::uint32_t callId, std::uint8_t flags, std::uint32_t key, ByteView stub) {
    bool first = (flags & PFC_FIRST_FRAG) != 0;
    // This rejects any fragment after completion and before Take, a first fragment while a call is
    // in progress, and a later fragment when no call is open.
    if (m_complete || first == m_inProgress) {
        Reset();
        return RPC_S_PROTOCOL_ERROR;
    }
    if (first) {
        m_callId = callId;
        m_key = key;
        m_inProgress = true;
        // alloc_hint is only the sender's claim: nothing is reserved for it, the body grows as
        // its bytes arrive, so that a call that never ends holds only what it has sent.
    } else if (callId != m_callId || key != m_key) {
        Reset();
        return RPC_S_PROTOCOL_ERROR;
    }
    // Subtracting avoids overflow. It relies on m_body never exceeding m_maxBody, which this check
    // maintains.
    if (stub.size() > m_maxBody - m_body.size()) {
        Reset();
        return RPC_S_PROTOCOL_ERROR;
    }
    m_body.insert(m_body.end(), stub.begin(), stub.end());
    // A fragment with both first and last flags completes the call by itself.
    if (flags & PFC_LAST_FRAG) {
        m_inProgress = false;
        m_complete = true;
    }
    return RPC_S_OK;
}

// Take does not check Complete; called early, it returns the partial body and drops the call.
Bytes Reassembler::Take() {
    Bytes body = std::move(m_body);
    Reset();
    return body;
}

void Reassembler::Reset() {
    // Assigning a fresh Bytes releases the old capacity. m_callId and m_key are left as they are;
    // the next first fragment overwrites them.
    m_body = Bytes{};
    m_inProgress = false;
    m_complete = false;
}

} // namespace rpc::pdu
