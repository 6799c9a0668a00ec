/*
 * Provides the named-pipe transport. Listen picks or checks a pipe name, asks the router link for
 * its serving host, makes a random secret, opens a TCP listening socket on that host and registers
 * the pipe with the router. The listener then accepts sockets and admits each one only after an
 * opening exchange whose ticket is checked against that secret and registration. An admitted
 * socket becomes a socket connection that carries the identity the ticket names. Connect reaches
 * an existing pipe through ConnectToPipe and maps its failures to RPC statuses.
 */
#include "platform/rpc/PipeTransport.h"

#include "platform/files/UniqueFd.h"
#include "platform/lab/LabDirectory.h"
#include "platform/pipes/Pipe.h"
#include "platform/pipes/PipeName.h"
#include "platform/pipes/PipeRouterLink.h"
#include "platform/pipes/internal/PipeObjects.h"
#include "platform/pipes/internal/PipeTicket.h"
#include "platform/pipes/internal/PipeWire.h"
#include "platform/rpc/SocketTransports.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/Utf16.h"
#include "platform/win32/WinError.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr std::u16string_view kPipePrefix = u"\\pipe\\";

// The pipe's own name in an endpoint "\pipe\NAME" (any case); nullopt for another form.
std::optional<std::u16string> PipeNameOf(std::u16string_view endpoint) {
    // Using <= rejects a bare prefix, so the name is never empty. The prefix matches in any case,
    // so "\PIPE\foo" gives "foo".
    if (endpoint.size() <= kPipePrefix.size() ||
        !EqualsIgnoreCase(endpoint.substr(0, kPipePrefix.size()), kPipePrefix)) {
        return std::nullopt;
    }
    std::u16string_view name = endpoint.substr(kPipePrefix.size());
    if (name.size() > kMaxPipeName || name.find(u'\0') != std::u16string_view::npos) {
        return std::nullopt;
    }
    return std::u16string(name);
}

std::optional<std::u16string> NewPipeName() {
    // Eight random bytes become sixteen lowercase hex digits after the prefix; a byte of 0x3c, for
    // example, adds "3c". A failure of the random source yields nullopt, which Listen reports as
    // RPC_S_OUT_OF_RESOURCES.
    std::uint8_t bytes[8];
    if (!logon::RandomBytes(bytes, sizeof bytes)) {
        return std::nullopt;
    }
    std::u16string name = u"tarnrpc_";
    for (std::uint8_t byte : bytes) {
        name.push_back(u"0123456789abcdef"[byte >> 4]);
        name.push_back(u"0123456789abcdef"[byte & 15]);
    }
    return name;
}

class PipeListener final : public rpc::Listener {
public:
    PipeListener(platform::UniqueFd fd, std::u16string name, const PipeSecret& secret,
                 std::uint64_t registration, std::shared_ptr<PipeRouterLink> link)
        : m_fd(std::move(fd)), m_name(std::move(name)), m_tickets(secret, registration),
          m_registration(registration), m_link(std::move(link)) {}

    // The registration is withdrawn from the router first, and the listening socket is closed
    // after it.
    ~PipeListener() override {
        m_link->Unregister(m_registration);
        m_fd.Reset();
    }

    RPC_STATUS Accept(int interruptFd, std::unique_ptr<rpc::Connection>& connection) override {
        // Neither a failed accept4 nor a client refused in the opening exchange ends Accept. The
        // loop goes back to waiting, so one bad opener does not stop the accepting.
        for (;;) {
            int ready = rpc::WaitReady(m_fd.Get(), POLLIN, interruptFd, -1);
            // WaitReady is given no timeout (-1), so a 0 is taken as the end of listening and a
            // negative value as a resource failure.
            if (ready == 0) {
                return RPC_S_NOT_LISTENING;
            }
            if (ready < 0) {
                return RPC_S_OUT_OF_RESOURCES;
            }
            platform::UniqueFd fd(::accept4(m_fd.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (!fd.Valid()) {
                continue;
            }
            std::optional<rpc::ClientIdentity> client;
            if (Admit(fd.Get(), client)) {
                connection = rpc::MakeSocketConnection(std::move(fd), std::move(client));
                return RPC_S_OK;
            }
        }
    }

    std::u16string NetworkAddress() const override { return lab::OwnComputer(); }
    std::u16string Endpoint() const override { return std::u16string(kPipePrefix) + m_name; }
    // The secondary address that goes into bind acknowledgements uses an upper-case prefix and the
    // name in UTF-8. Endpoint keeps the lower-case prefix and the UTF-16 name.
    std::string SecondaryAddress() const override { return "\\PIPE\\" + ToUtf8(m_name); }

private:
    // The opening exchange: any number of clients are let in, each with the identity its ticket names.
    bool Admit(int fd, std::optional<rpc::ClientIdentity>& client) {
        std::vector<std::uint8_t> ticket;
        // When Admit returns false, Accept's fd goes out of scope and the socket is dropped
        // without becoming a connection.
        if (!pipewire::ReadOpenRequest(fd, ticket)) {
            return false;
        }
        // An empty ticket is only a probe for room. It is told yes and then dropped.
        if (ticket.empty()) {
            pipewire::SendOpenReply(fd, ERROR_SUCCESS); // WaitNamedPipeW: there is always room
            return false;
        }
        PipeOpener opener;
        // Tickets are checked against the secret and registration id the listener was built with.
        // A failed reply after a good ticket also drops the client.
        if (!m_tickets.Check(ticket, opener)) {
            pipewire::SendOpenReply(fd, ERROR_ACCESS_DENIED);
            return false;
        }
        if (!pipewire::SendOpenReply(fd, ERROR_SUCCESS)) {
            return false;
        }
        // An opener without an account leaves client empty, so RpcImpersonateClient on its calls
        // returns RPC_S_NO_CONTEXT_AVAILABLE.
        if (opener.account) {
            client = rpc::ClientIdentity{*opener.account};
        }
        return true;
    }

    platform::UniqueFd m_fd;
    std::u16string m_name;
    PipeTicketChecker m_tickets;
    std::uint64_t m_registration;
    std::shared_ptr<PipeRouterLink> m_link;
};

// Busy becomes RPC_S_SERVER_TOO_BUSY, access denied passes through as its own value, and every
// other pipe status becomes RPC_S_SERVER_UNAVAILABLE.
RPC_STATUS RpcStatusOf(DWORD pipeStatus) {
    switch (pipeStatus) {
    case ERROR_PIPE_BUSY:
        return RPC_S_SERVER_TOO_BUSY;
    case ERROR_ACCESS_DENIED:
        return static_cast<RPC_STATUS>(ERROR_ACCESS_DENIED);
    default:
        return RPC_S_SERVER_UNAVAILABLE; // nobody serves the pipe, or no such computer
    }
}

class NamedPipeTransport final : public rpc::Transport {
public:
    RPC_STATUS Listen(std::u16string_view endpoint, std::unique_ptr<rpc::Listener>& listener) override {
        // An empty endpoint asks for a fresh random name, so a nullopt there can only mean the
        // random source failed. This is why two different statuses are returned below.
        std::optional<std::u16string> name = endpoint.empty() ? NewPipeName() : PipeNameOf(endpoint);
        if (!name) {
            return endpoint.empty() ? RPC_S_OUT_OF_RESOURCES : RPC_S_INVALID_ENDPOINT_FORMAT;
        }
        std::shared_ptr<PipeRouterLink> link = CurrentPipeRouterLink();
        PipeRegistration registration;
        registration.name = *name;
        // The router receives unlimited instances, this process's pid and a fresh random secret,
        // and PipeListener later checks tickets against that secret.
        registration.maxInstances = PIPE_UNLIMITED_INSTANCES;
        registration.pid = static_cast<std::int32_t>(::getpid());
        std::string host;
        if (link->ServingHost(host) != ERROR_SUCCESS ||
            !logon::RandomBytes(registration.secret.data(), registration.secret.size())) {
            return RPC_S_CANT_CREATE_ENDPOINT;
        }
        platform::UniqueFd fd(pipewire::ListenTcp(host, registration.port));
        if (!fd.Valid()) {
            return RPC_S_CANT_CREATE_ENDPOINT;
        }
        std::uint64_t id = 0;
        // The router registration happens only after the socket is listening. Busy or access
        // denied from the router are reported as a duplicate endpoint, and other failures as
        // RPC_S_CANT_CREATE_ENDPOINT.
        DWORD status = link->Register(registration, id);
        if (status != ERROR_SUCCESS) {
            return status == ERROR_PIPE_BUSY || status == ERROR_ACCESS_DENIED ? RPC_S_DUPLICATE_ENDPOINT
                                                                              : RPC_S_CANT_CREATE_ENDPOINT;
        }
        listener =
            std::make_unique<PipeListener>(std::move(fd), *name, registration.secret, id, std::move(link));
        return RPC_S_OK;
    }

    RPC_STATUS Connect(std::u16string_view networkAddress, std::u16string_view endpoint,
                       const rpc::ClientCredentials&, std::unique_ptr<rpc::Connection>& connection) override {
        std::optional<std::u16string> name = PipeNameOf(endpoint);
        if (!name) {
            return RPC_S_INVALID_ENDPOINT_FORMAT;
        }
        // Who opens is this process's identity towards the computer (the lab's logon), whatever
        // credentials the binding names.
        std::shared_ptr<pipewire::Socket> socket;
        // An empty network address means this computer, which is passed to ConnectToPipe as ".".
        DWORD status = ConnectToPipe(networkAddress.empty() ? u"." : networkAddress, *name, socket);
        if (status != ERROR_SUCCESS) {
            return RpcStatusOf(status);
        }
        // The connection takes over the socket's descriptor. The client side records no peer
        // identity.
        connection = rpc::MakeSocketConnection(platform::UniqueFd(socket->Release()), std::nullopt);
        return RPC_S_OK;
    }
};

} // namespace

std::shared_ptr<rpc::Transport> MakeNamedPipeTransport() {
    return std::make_shared<NamedPipeTransport>();
}

} // namespace platform
