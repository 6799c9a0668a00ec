/*
 * Sets up the RPC transports the agent tests run on. Every connection accepted on the pipe
 * sequence "ncacn_np" reports kPipeAccount as its client, so calls over it arrive authenticated.
 * AuthenticatedPipes::Listen wraps the listener of a local-socket transport, and that listener's
 * Accept wraps each connection it accepts. Connect passes through unchanged, so only the server
 * side sees the identity. WithoutTransports removes the given protocol sequences by installing
 * null for each.
 */
#include "tests/agent/TestTransports.h"

#include "platform/rpc/SocketTransports.h"
#include "platform/win32/WinError.h"

namespace agenttest {
namespace {

// A local-socket connection that carries the pipe opener's identity.
class AuthenticatedConnection final : public rpc::Connection {
public:
    explicit AuthenticatedConnection(std::unique_ptr<rpc::Connection> inner)
        : m_inner(std::move(inner)), m_client(rpc::ClientIdentity{kPipeAccount}) {}

    rpc::IoResult Read(std::span<std::uint8_t> buffer, int interruptFd, int timeoutMs) override {
        return m_inner->Read(buffer, interruptFd, timeoutMs);
    }
    rpc::IoResult Write(rpc::ByteView data) override { return m_inner->Write(data); }
    bool IsOpen() override { return m_inner->IsOpen(); }
    const std::optional<rpc::ClientIdentity>& Client() const override { return m_client; }

private:
    std::unique_ptr<rpc::Connection> m_inner;
    std::optional<rpc::ClientIdentity> m_client;
};

class AuthenticatingListener final : public rpc::Listener {
public:
    explicit AuthenticatingListener(std::unique_ptr<rpc::Listener> inner) : m_inner(std::move(inner)) {}

    RPC_STATUS Accept(int interruptFd, std::unique_ptr<rpc::Connection>& connection) override {
        std::unique_ptr<rpc::Connection> accepted;
        RPC_STATUS status = m_inner->Accept(interruptFd, accepted);
        // On failure the out parameter is left untouched and the inner status is passed back.
        if (status == RPC_S_OK) {
            connection = std::make_unique<AuthenticatedConnection>(std::move(accepted));
        }
        return status;
    }
    std::u16string NetworkAddress() const override { return m_inner->NetworkAddress(); }
    std::u16string Endpoint() const override { return m_inner->Endpoint(); }
    std::string SecondaryAddress() const override { return m_inner->SecondaryAddress(); }

private:
    std::unique_ptr<rpc::Listener> m_inner;
};

class AuthenticatedPipes final : public rpc::Transport {
public:
    RPC_STATUS Listen(std::u16string_view endpoint, std::unique_ptr<rpc::Listener>& listener) override {
        std::unique_ptr<rpc::Listener> inner;
        RPC_STATUS status = m_local->Listen(endpoint, inner);
        if (status == RPC_S_OK) {
            listener = std::make_unique<AuthenticatingListener>(std::move(inner));
        }
        return status;
    }
    RPC_STATUS Connect(std::u16string_view networkAddress, std::u16string_view endpoint,
                       const rpc::ClientCredentials& credentials,
                       std::unique_ptr<rpc::Connection>& connection) override {
        return m_local->Connect(networkAddress, endpoint, credentials, connection);
    }

private:
    // Each AuthenticatedPipes owns a local transport of its own for listening and connecting.
    std::shared_ptr<rpc::Transport> m_local = rpc::MakeLocalTransport();
};

} // namespace

void InstallAuthenticatedPipes() {
    rpc::InstallTransport(u"ncacn_np", std::make_shared<AuthenticatedPipes>());
}

WithoutTransports::WithoutTransports(std::initializer_list<std::u16string_view> protseqs) {
    for (std::u16string_view protseq : protseqs) {
        rpc::InstallTransport(protseq, nullptr);
    }
}

// All three protocol sequences are reinstalled, whichever ones the constructor removed. "ncacn_np"
// gets the authenticating transport again rather than a plain one.
WithoutTransports::~WithoutTransports() {
    rpc::InstallTransport(u"ncacn_ip_tcp", rpc::MakeTcpTransport());
    rpc::InstallTransport(u"ncalrpc", rpc::MakeLocalTransport());
    InstallAuthenticatedPipes();
}

} // namespace agenttest
