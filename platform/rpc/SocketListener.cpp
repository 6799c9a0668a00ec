// Listening and connecting over stream sockets, shared by the TCP and local transports.
#include "platform/clock/Clock.h"
#include "platform/files/UniqueFd.h"
#include "platform/rpc/SocketTransports.h"
#include "platform/text/Utf16.h"
#include "platform/win32/WinError.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace rpc {
namespace {

// How long (program time) a connect may take before the server counts as unavailable.
constexpr DWORD kConnectTimeoutMs = 20000;

// Owns a listening socket. Each Accept blocks until a client arrives or the interrupt descriptor
// fires, and the listener runs m_onClose when it is destroyed.
class SocketListener final : public Listener {
public:
    SocketListener(platform::UniqueFd fd, std::u16string networkAddress, std::u16string endpoint,
                   std::function<void()> onClose)
        : m_fd(std::move(fd)), m_networkAddress(std::move(networkAddress)), m_endpoint(std::move(endpoint)),
          m_onClose(std::move(onClose)) {}
    // The descriptor is closed before m_onClose runs, so the callback runs after the listening
    // socket is already released.
    ~SocketListener() override {
        m_fd.Reset();
        if (m_onClose) {
            m_onClose();
        }
    }
    SocketListener(const SocketListener&) = delete;
    SocketListener& operator=(const SocketListener&) = delete;

    RPC_STATUS Accept(int interruptFd, std::unique_ptr<Connection>& connection) override {
        for (;;) {
            // The time limit is -1, so a result of 0 can only mean the interrupt descriptor became
            // readable.
            int ready = WaitReady(m_fd.Get(), POLLIN, interruptFd, -1);
            if (ready == 0) {
                return RPC_S_NOT_LISTENING;
            }
            if (ready < 0) {
                return RPC_S_OUT_OF_RESOURCES;
            }
            // accept4 makes the new socket non-blocking and close-on-exec in one call, with no
            // window in between.
            int fd = ::accept4(m_fd.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd >= 0) {
                TuneStreamSocket(fd);
                connection = MakeSocketConnection(platform::UniqueFd(fd), std::nullopt);
                return RPC_S_OK;
            }
            // EINTR, EAGAIN (the pending connection was gone by the time accept ran) and
            // ECONNABORTED return to the wait instead of failing the listener.
            if (errno != EINTR && errno != EAGAIN && errno != ECONNABORTED) {
                return RPC_S_OUT_OF_RESOURCES;
            }
        }
    }

    std::u16string NetworkAddress() const override { return m_networkAddress; }
    std::u16string Endpoint() const override { return m_endpoint; }
    // If the endpoint does not convert to UTF-8, this returns an empty string.
    std::string SecondaryAddress() const override { return platform::Utf16ToUtf8(m_endpoint).value_or(""); }

private:
    platform::UniqueFd m_fd;
    std::u16string m_networkAddress;
    std::u16string m_endpoint;
    std::function<void()> m_onClose;
};

} // namespace

// setsockopt failures are ignored. With these values, an idle connection is probed after 60 s and
// then 6 times at 10 s intervals, so a dead peer is dropped after about 60 + 6 × 10 = 120 s.
void TuneStreamSocket(int fd) {
    auto set = [fd](int level, int name, int value) { ::setsockopt(fd, level, name, &value, sizeof value); };
    set(IPPROTO_TCP, TCP_NODELAY, 1);
    set(SOL_SOCKET, SO_KEEPALIVE, 1);
    set(IPPROTO_TCP, TCP_KEEPIDLE, 60);
    set(IPPROTO_TCP, TCP_KEEPINTVL, 10);
    set(IPPROTO_TCP, TCP_KEEPCNT, 6);
}

RPC_STATUS ConnectSocket(int fd, const sockaddr* address, unsigned addressLength) {
    int result = ::connect(fd, address, addressLength);
    // A connect that completes at once needs no wait. On EINPROGRESS the code waits for
    // writability and then reads SO_ERROR, because writability alone does not show whether the
    // connect succeeded.
    if (result != 0 && errno == EINPROGRESS) {
        auto timeout = std::chrono::duration_cast<std::chrono::milliseconds>(
            platform::ScaledDuration(kConnectTimeoutMs));
        // The +1 ms makes up for truncation to whole milliseconds, and a scaled time-out under 1
        // ms still waits. A time-out or failed wait leaves result nonzero.
        if (WaitReady(fd, POLLOUT, -1, static_cast<int>(timeout.count()) + 1) == 1) {
            int error = 0;
            socklen_t length = sizeof error;
            result = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0 ? 0 : -1;
        }
    }
    // Refused, unreachable and timed-out connects all map to RPC_S_SERVER_UNAVAILABLE.
    return result == 0 ? RPC_S_OK : RPC_S_SERVER_UNAVAILABLE;
}

std::unique_ptr<Listener> MakeSocketListener(platform::UniqueFd fd, std::u16string networkAddress,
                                             std::u16string endpoint, std::function<void()> onClose) {
    return std::make_unique<SocketListener>(std::move(fd), std::move(networkAddress), std::move(endpoint),
                                            std::move(onClose));
}

} // namespace rpc
