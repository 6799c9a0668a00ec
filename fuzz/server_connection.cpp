// The server side of one association fed raw bytes: bind and alter_context negotiation,
// requests in fragments, orphaned and cancel PDUs, and callbacks whose replies come from the
// same bytes. The server may answer, fault or close the connection; it may not crash, hang or
// send anything but whole, well-formed PDUs.
#include "fuzz/FuzzCheck.h"
#include "platform/lab/LabEnvironment.h"
#include "platform/rpc/PduHeader.h"
#include "platform/rpc/ServerRuntime.h"
#include "platform/win32/WinError.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

// A connection whose incoming bytes are the fuzzer's input; what the server writes is checked
// and dropped. The input running out is the client closing its end.
class InputConnection : public rpc::Connection {
public:
    InputConnection(rpc::ByteView input, std::optional<rpc::ClientIdentity> client)
        : m_input(input), m_client(std::move(client)) {}

    rpc::IoResult Read(std::span<std::uint8_t> buffer, int, int) override {
        if (buffer.size() > m_input.size()) {
            m_input = {};
            return rpc::IoResult::Closed;
        }
        std::copy_n(m_input.begin(), buffer.size(), buffer.begin());
        m_input = m_input.subspan(buffer.size());
        return rpc::IoResult::Ok;
    }

    rpc::IoResult Write(rpc::ByteView data) override {
        rpc::pdu::CommonHeader header;
        fuzz::Require(rpc::pdu::DecodeCommonHeader(data, header) == RPC_S_OK, "server sent a malformed PDU");
        fuzz::Require(header.fragLength == data.size(), "server's frag_length differs from what it sent",
                      static_cast<long long>(data.size()));
        return rpc::IoResult::Ok;
    }

    bool IsOpen() override { return !m_input.empty(); }
    const std::optional<rpc::ClientIdentity>& Client() const override { return m_client; }

private:
    rpc::ByteView m_input;
    std::optional<rpc::ClientIdentity> m_client;
};

enum Procedure : std::uint32_t { kEcho, kCallBack, kFail, kThrow, kProcedureCount };

// The interface the fuzzer binds to: 12345678-1234-5678-9abc-def012345678 version 1.0.
RPC_STATUS Serve(std::uint32_t opnum, rpc::ByteView request, rpc::Bytes& reply) {
    switch (opnum) {
    case kEcho:
        reply.assign(request.begin(), request.end());
        return RPC_S_OK;
    case kCallBack:
        // The callback's reply comes from the rest of the input.
        return NdrServerCallback(0, request, reply);
    case kFail:
        return request.size() >= 4 ? static_cast<RPC_STATUS>(request[0] | request[1] << 8)
                                   : ERROR_ACCESS_DENIED;
    default:
        throw std::runtime_error("a routine that throws");
    }
}

const RPC_SERVER_INTERFACE& FuzzInterface() {
    static const RPC_SERVER_INTERFACE serverInterface = {
        {{0x12345678, 0x1234, 0x5678, {0x9a, 0xbc, 0xde, 0xf0, 0x12, 0x34, 0x56, 0x78}}, {1, 0}},
        NdrTransferSyntax,
        kProcedureCount,
        Serve};
    return serverInterface;
}

// The runtime serves calls only while it listens: it listens on a loopback port nobody uses.
bool StartRuntime() {
    rpc::ServerRuntime& runtime = rpc::ServerRuntime::Instance();
    return runtime.UseProtseq(u"ncacn_ip_tcp", u"") == RPC_S_OK &&
           runtime.RegisterInterface(&FuzzInterface()) == RPC_S_OK && runtime.Listen(1, 8, true) == RPC_S_OK;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv(platform::lab::kListenAddressVariable, "127.0.0.1", 1);
    fuzz::Require(StartRuntime(), "the runtime does not listen");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte says whether the transport authenticated the caller.
    std::optional<rpc::ClientIdentity> client;
    if (data[0] & 1) {
        client = rpc::ClientIdentity{u"TARNDOM\\Administrator"};
    }
    InputConnection connection(rpc::ByteView(data + 1, size - 1), client);
    rpc::ServeConnection(rpc::ServerRuntime::Instance(), connection, "27100");
    return 0;
}
