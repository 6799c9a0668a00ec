/*
 * Carries a named pipe over TCP. It provides connect and listen helpers, exact reads with an
 * optional deadline, full writes, the open handshake (request with ticket, then a 4-byte status
 * reply) and length-prefixed message framing. Every integer on the wire is little-endian through
 * PutLong and GetLong. Handshake reads give up after kHandshakeTimeoutMs, while message reads wait
 * until data arrives or the socket is shut down.
 */
#include "platform/pipes/internal/PipeWire.h"

#include "platform/pipes/internal/PipeTicket.h"
#include "platform/win32/WinError.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::pipewire {
namespace {

// Prefix of every open request; ReadOpenRequest refuses a header that does not start with it.
constexpr std::uint8_t kMagic[4] = {'T', 'P', 'I', 'P'};

// The bytes are written in little-endian order whatever the host's order is. For example,
// 0x01020304 becomes 04 03 02 01.
void PutLong(std::uint8_t* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::uint32_t GetLong(const std::uint8_t* in) {
    return static_cast<std::uint32_t>(in[0]) | (static_cast<std::uint32_t>(in[1]) << 8) |
           (static_cast<std::uint32_t>(in[2]) << 16) | (static_cast<std::uint32_t>(in[3]) << 24);
}

// An IPv4 literal is parsed directly. Otherwise the name is looked up for IPv4 only and the first
// result is taken.
bool ResolveHost(const std::string& host, std::uint16_t port, sockaddr_in& address) {
    address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) == 1) {
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return false;
    }
    // Only the address is copied, so the port set above is kept.
    address.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

} // namespace

// shutdown, not close: blocked reads and writes on other threads return while the descriptor
// number stays owned and cannot be reused.
void Socket::Shutdown() {
    if (m_fd.Valid()) {
        ::shutdown(m_fd.Get(), SHUT_RDWR);
    }
}

int ConnectTcp(const std::string& host, std::uint16_t port) {
    sockaddr_in address;
    if (!ResolveHost(host, port, address)) {
        return -1;
    }
    // SOCK_CLOEXEC keeps the socket out of child processes.
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.Valid() || ::connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return -1;
    }
    int one = 1;
    ::setsockopt(fd.Get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // On the earlier returns UniqueFd closes the socket; here ownership passes to the caller.
    return fd.Release();
}

int ListenTcp(const std::string& host, std::uint16_t& port) {
    sockaddr_in address;
    // Port 0 lets the system choose a port, and getsockname reads the chosen one back into `port`.
    if (!ResolveHost(host, 0, address)) {
        return -1;
    }
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    socklen_t length = sizeof address;
    if (!fd.Valid() || ::bind(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd.Get(), 16) != 0 ||
        ::getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd.Release();
}

bool ReadExact(int fd, void* buffer, std::size_t size, int timeoutMs) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    // A negative timeout means no deadline: poll is skipped and recv blocks.
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    std::size_t done = 0;
    while (done < size) {
        if (timeoutMs >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd entry{fd, POLLIN, 0};
            // One deadline covers the whole read, not each recv. For example, with 10000 ms, a
            // header arriving in two parts 3 s apart leaves about 7 s for the rest. Once no time
            // is left, ready is 0 and the read fails.
            int ready = left.count() > 0 ? ::poll(&entry, 1, static_cast<int>(left.count())) : 0;
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready <= 0) {
                return false;
            }
        }
        ssize_t got = ::recv(fd, out + done, size - done, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // A result of 0 is end of stream: the peer closed or the socket was shut down.
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
    const auto* in = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < size) {
        // MSG_NOSIGNAL makes a closed peer produce an EPIPE failure rather than SIGPIPE.
        ssize_t sent = ::send(fd, in + done, size - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(sent);
    }
    return true;
}

bool SendOpenRequest(int fd, std::span<const std::uint8_t> ticket) {
    std::vector<std::uint8_t> request(kMagic, kMagic + 4);
    // Leaves four bytes after the prefix for the ticket length. For example, a 65-byte ticket
    // yields a 73-byte request.
    request.resize(8);
    PutLong(request.data() + 4, static_cast<std::uint32_t>(ticket.size()));
    request.insert(request.end(), ticket.begin(), ticket.end());
    return WriteAll(fd, request.data(), request.size());
}

bool ReadOpenRequest(int fd, std::vector<std::uint8_t>& ticket) {
    std::uint8_t header[8];
    if (!ReadExact(fd, header, sizeof header, kHandshakeTimeoutMs) ||
        !std::equal(kMagic, kMagic + 4, header)) {
        return false;
    }
    std::uint32_t size = GetLong(header + 4);
    // The size is checked before allocating. A size of 0 is accepted, since an empty ticket only
    // asks whether the instance is free.
    if (size > kMaxPipeTicket) {
        return false;
    }
    ticket.assign(size, 0);
    // With size 0, ReadExact reads nothing and succeeds.
    return ReadExact(fd, ticket.data(), size, kHandshakeTimeoutMs);
}

bool SendOpenReply(int fd, DWORD status) {
    std::uint8_t reply[4];
    PutLong(reply, status);
    return WriteAll(fd, reply, sizeof reply);
}

bool ReadOpenReply(int fd, DWORD& status) {
    std::uint8_t reply[4];
    if (!ReadExact(fd, reply, sizeof reply, kHandshakeTimeoutMs)) {
        return false;
    }
    // The status is passed on unchecked; the caller interprets it.
    status = GetLong(reply);
    return true;
}

bool WriteMessage(int fd, std::span<const std::uint8_t> message) {
    if (message.size() > kMaxMessage) {
        return false;
    }
    // Length and body go into one buffer so a single WriteAll sends the whole frame.
    std::vector<std::uint8_t> frame(4 + message.size());
    PutLong(frame.data(), static_cast<std::uint32_t>(message.size()));
    std::copy(message.begin(), message.end(), frame.begin() + 4);
    return WriteAll(fd, frame.data(), frame.size());
}

ReadResult ReadMessage(int fd, std::vector<std::uint8_t>& message) {
    std::uint8_t header[4];
    // No timeout is used here. A failure anywhere in the header, even partway through, counts as
    // Closed.
    if (!ReadExact(fd, header, sizeof header)) {
        return ReadResult::Closed;
    }
    std::uint32_t size = GetLong(header);
    // The length is checked before allocating, which lets the caller tell a bad frame from a
    // closed connection.
    if (size > kMaxMessage) {
        return ReadResult::Malformed;
    }
    message.assign(size, 0);
    // A zero-length message reads nothing further and is returned as an empty Message.
    return ReadExact(fd, message.data(), size) ? ReadResult::Message : ReadResult::Closed;
}

} // namespace platform::pipewire
