// PDU decoding and reassembly. The input is a stream of fragments as a connection carries them;
// each is taken apart by every decoder, requests and responses are fed to reassemblers, and
// whatever decodes is encoded again and must decode to the same fields. A decoder may accept a
// fragment or refuse it with RPC_S_PROTOCOL_ERROR; a reassembler may also refuse with it.
#include "fuzz/FuzzCheck.h"
#include "platform/rpc/PduBind.h"
#include "platform/rpc/PduCall.h"
#include "platform/rpc/PduFragments.h"
#include "platform/win32/WinError.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

using namespace rpc::pdu;
using rpc::Bytes;
using rpc::ByteView;

// The bound the runtime gives a call body, kept small so that the fuzzer reaches it.
constexpr std::size_t kBodyBound = 64 * 1024;

void RequireRefusal(RPC_STATUS status, const char* what) {
    fuzz::Require(status == RPC_S_OK || status == RPC_S_PROTOCOL_ERROR, what, status);
}

void CheckBind(ByteView fragment) {
    BindPdu bind;
    PduType type = PduType::Bind;
    RPC_STATUS status = DecodeBind(fragment, bind, &type);
    RequireRefusal(status, "DecodeBind");
    if (status != RPC_S_OK || bind.authenticated) {
        return;
    }
    Bytes again = EncodeBind(bind, type);
    if (again.empty()) {
        return; // more contexts than a PDU holds: the encoder says so with an empty result
    }
    BindPdu decoded;
    fuzz::Require(DecodeBind(again, decoded) == RPC_S_OK, "re-encoded bind does not decode");
    fuzz::Require(decoded.contexts.size() == bind.contexts.size() &&
                      decoded.maxXmitFrag == bind.maxXmitFrag && decoded.maxRecvFrag == bind.maxRecvFrag &&
                      decoded.assocGroupId == bind.assocGroupId,
                  "re-encoded bind differs");
}

void CheckBindAck(ByteView fragment) {
    BindAckPdu ack;
    PduType type = PduType::BindAck;
    RPC_STATUS status = DecodeBindAck(fragment, ack, &type);
    RequireRefusal(status, "DecodeBindAck");
    if (status != RPC_S_OK) {
        return;
    }
    Bytes again = EncodeBindAck(ack, type);
    if (again.empty()) {
        return;
    }
    BindAckPdu decoded;
    fuzz::Require(DecodeBindAck(again, decoded) == RPC_S_OK, "re-encoded bind_ack does not decode");
    fuzz::Require(decoded.results.size() == ack.results.size() &&
                      decoded.secondaryAddress == ack.secondaryAddress,
                  "re-encoded bind_ack differs");
}

void CheckBindNak(ByteView fragment) {
    BindNakPdu nak;
    RequireRefusal(DecodeBindNak(fragment, nak), "DecodeBindNak");
}

void CheckFault(ByteView fragment) {
    FaultPdu fault;
    RPC_STATUS status = DecodeFault(fragment, fault);
    RequireRefusal(status, "DecodeFault");
    if (status == RPC_S_OK) {
        FaultPdu decoded;
        fuzz::Require(DecodeFault(EncodeFault(fault), decoded) == RPC_S_OK && decoded.status == fault.status,
                      "re-encoded fault differs");
    }
}

void CheckRequest(ByteView fragment, Reassembler& reassembler) {
    RequestPdu request;
    RPC_STATUS status = DecodeRequest(fragment, request);
    RequireRefusal(status, "DecodeRequest");
    if (status != RPC_S_OK) {
        return;
    }
    fuzz::Require(request.stub.size() <= fragment.size(), "request stub beyond the fragment");
    Bytes again = EncodeRequest(request);
    RequestPdu decoded;
    fuzz::Require(!again.empty() && DecodeRequest(again, decoded) == RPC_S_OK, "re-encoded request");
    fuzz::Require(std::ranges::equal(decoded.stub, request.stub) && decoded.opnum == request.opnum,
                  "re-encoded request differs");
    RequireRefusal(reassembler.Add(request), "Reassembler::Add(request)");
    if (reassembler.Complete()) {
        fuzz::Require(reassembler.Take().size() <= kBodyBound, "request body beyond its bound");
    }
}

void CheckResponse(ByteView fragment, Reassembler& reassembler) {
    ResponsePdu response;
    RPC_STATUS status = DecodeResponse(fragment, response);
    RequireRefusal(status, "DecodeResponse");
    if (status != RPC_S_OK) {
        return;
    }
    RequireRefusal(reassembler.Add(response), "Reassembler::Add(response)");
    if (reassembler.Complete()) {
        fuzz::Require(reassembler.Take().size() <= kBodyBound, "response body beyond its bound");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteView input(data, size);
    Reassembler requests(kBodyBound);
    Reassembler responses(kBodyBound);
    while (!input.empty()) {
        CommonHeader header;
        RPC_STATUS status = DecodeCommonHeader(input, header);
        RequireRefusal(status, "DecodeCommonHeader");
        Fragment fragment;
        RPC_STATUS taken = DecodeFragment(input, fragment);
        RequireRefusal(taken, "DecodeFragment");
        if (taken == RPC_S_OK) {
            fuzz::Require(fragment.body.size() <= header.fragLength, "fragment body beyond frag_length");
        }
        // Every decoder sees the fragment whatever its type says, so that each must refuse
        // what is not its own.
        std::size_t length =
            status == RPC_S_OK ? std::min<std::size_t>(header.fragLength, input.size()) : input.size();
        ByteView one = input.first(length);
        CheckBind(one);
        CheckBindAck(one);
        CheckBindNak(one);
        CheckFault(one);
        CheckRequest(one, requests);
        CheckResponse(one, responses);
        input = input.subspan(length);
    }
    return 0;
}
