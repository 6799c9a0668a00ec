// "ncacn_ip_tcp": endpoints are TCP port numbers. A server listens on 127.0.0.1 unless
// VTARN_RPC_LISTEN_ADDRESS names another address (0.0.0.0 or :: for all interfaces; an address
// that is not one of this machine's fails with RPC_S_INVALID_NET_ADDR). In a lab a
// client's network address may be a computer's name: the lab's name directory gives its host.
#include "platform/files/UniqueFd.h"
#include "platform/lab/LabDirectory.h"
#include "platform/lab/LabEnvironment.h"
#include "platform/rpc/SocketTransports.h"
#include "platform/text/Utf16.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WinError.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace rpc {
namespace {

// Used both as the default listen address and as the host a client connects to when the network
// address is empty.
constexpr const char* kDefaultAddress = "127.0.0.1";

// A port number 1..65535 in decimal; nullopt for anything else.
std::optional<std::string> PortText(std::u16string_view endpoint) {
    // Limiting the endpoint to five digits keeps the accumulation within unsigned range. Leading
    // zeros are accepted and normalized, so "00080" becomes "80".
    if (endpoint.empty() || endpoint.size() > 5) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (char16_t c : endpoint) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<unsigned>(c - u'0');
    }
    // Port 0 and values from 65536 to 99999 are rejected.
    if (value == 0 || value > 65535) {
        return std::nullopt;
    }
    return std::to_string(value);
}

// The host to connect to for `networkAddress`: the host of the lab's computer of that name, as
// a name service would answer, else the address itself.
std::optional<std::string> HostOf(std::u16string_view networkAddress) {
    if (networkAddress.empty()) {
        return kDefaultAddress;
    }
    platform::lab::ComputerAddress computer;
    // A lab computer name takes priority over ordinary name resolution of the same text.
    if (platform::lab::FindComputer(networkAddress, computer) == ERROR_SUCCESS) {
        return computer.host;
    }
    // This returns nullopt only when the address does not convert to UTF-8.
    return platform::Utf16ToUtf8(networkAddress);
}

// The addresses getaddrinfo found, freed when they go.
using AddressList = platform::UniqueHandle<addrinfo*, &::freeaddrinfo>;

// Wildcard listen addresses are reported as this machine's host name, with "localhost" if the name
// is not valid UTF-8. Any other address is reported as configured.
std::u16string ListenerNetworkAddress(const std::string& listenAddress) {
    if (listenAddress == "0.0.0.0" || listenAddress == "::") {
        char host[256] = {};
        // Passing size minus one leaves the zeroed last byte as a terminator even if the name is
        // truncated.
        if (::gethostname(host, sizeof host - 1) == 0) {
            return platform::Utf8ToUtf16(host).value_or(u"localhost");
        }
    }
    return platform::Utf8ToUtf16(listenAddress).value_or(u"");
}

class TcpTransport final : public Transport {
public:
    RPC_STATUS Listen(std::u16string_view endpoint, std::unique_ptr<Listener>& listener) override {
        // Port "0" lets the kernel choose a free port. The port actually bound is read back later
        // with getsockname.
        std::string port = "0";
        if (!endpoint.empty()) {
            auto text = PortText(endpoint);
            if (!text) {
                return RPC_S_INVALID_ENDPOINT_FORMAT;
            }
            port = *text;
        }
        std::string listenAddress =
            platform::lab::EnvironmentValue(platform::lab::kListenAddressVariable).value_or(kDefaultAddress);
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        // AI_NUMERICHOST rejects host names, so a name in the variable fails with
        // RPC_S_INVALID_NET_ADDR.
        hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
        AddressList addresses;
        if (::getaddrinfo(listenAddress.c_str(), port.c_str(), &hints, addresses.Receive()) != 0) {
            return RPC_S_INVALID_NET_ADDR;
        }
        // Only the first address getaddrinfo returns is used for listening.
        const addrinfo* address = addresses.Get();
        // The UniqueFd closes the socket on every early return below.
        platform::UniqueFd fd(::socket(address->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (!fd.Valid()) {
            return RPC_S_CANT_CREATE_ENDPOINT;
        }
        int reuse = 1; // a restarted server gets its well-known port back at once
        ::setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        if (::bind(fd.Get(), address->ai_addr, address->ai_addrlen) != 0) {
            return errno == EADDRINUSE      ? RPC_S_DUPLICATE_ENDPOINT
                   : errno == EADDRNOTAVAIL ? RPC_S_INVALID_NET_ADDR
                                            : RPC_S_CANT_CREATE_ENDPOINT;
        }
        sockaddr_storage bound{};
        socklen_t boundLength = sizeof bound;
        if (::listen(fd.Get(), SOMAXCONN) != 0 ||
            ::getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&bound), &boundLength) != 0) {
            return RPC_S_CANT_CREATE_ENDPOINT;
        }
        // The port field sits in a different structure for each address family, so the bound
        // family decides which one is read.
        unsigned boundPort = bound.ss_family == AF_INET6
                                 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                 : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
        auto endpointText = platform::Utf8ToUtf16(std::to_string(boundPort)).value_or(u"");
        // The endpoint the listener reports is the bound port, which is the port the kernel picked
        // when "0" was asked for.
        listener = MakeSocketListener(std::move(fd), ListenerNetworkAddress(listenAddress), endpointText);
        return RPC_S_OK;
    }

    RPC_STATUS Connect(std::u16string_view networkAddress, std::u16string_view endpoint,
                       const ClientCredentials&, std::unique_ptr<Connection>& connection) override {
        // Unlike Listen, Connect requires an endpoint, because PortText rejects an empty one.
        auto port = PortText(endpoint);
        if (!port) {
            return RPC_S_INVALID_ENDPOINT_FORMAT;
        }
        std::optional<std::string> host = HostOf(networkAddress);
        if (!host) {
            return RPC_S_INVALID_NET_ADDR;
        }
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        // Only the service must be numeric. The host may be a name that getaddrinfo resolves.
        hints.ai_flags = AI_NUMERICSERV;
        AddressList addresses;
        if (::getaddrinfo(host->c_str(), port->c_str(), &hints, addresses.Receive()) != 0) {
            return RPC_S_SERVER_UNAVAILABLE;
        }
        // Addresses are tried in order, so IPv4 and IPv6 results may both be attempted. A failed
        // socket is closed when fd leaves scope, and each attempt may wait the full connect
        // time-out.
        for (const addrinfo* address = addresses.Get(); address != nullptr; address = address->ai_next) {
            platform::UniqueFd fd(
                ::socket(address->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
            if (!fd.Valid()) {
                continue;
            }
            if (ConnectSocket(fd.Get(), address->ai_addr, address->ai_addrlen) == RPC_S_OK) {
                // Keepalive and no-delay are applied only to the socket whose connect succeeded.
                TuneStreamSocket(fd.Get());
                connection = MakeSocketConnection(std::move(fd), std::nullopt);
                return RPC_S_OK;
            }
        }
        return RPC_S_SERVER_UNAVAILABLE;
    }
};

} // namespace

std::shared_ptr<Transport> MakeTcpTransport() {
    return std::make_shared<TcpTransport>();
}

} // namespace rpc
