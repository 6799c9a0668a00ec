#pragma once
// A plain TCP socket to a test server, for sending PDUs no well-behaved client sends and for
// reading what the server answers (or whether it closes the connection).
#include "platform/files/UniqueFd.h"
#include "platform/rpc/PduBind.h"
#include "tests/rpc/support/TestInterface.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <span>
#include <string>

namespace rpctest {

// Guards a test against a server that never answers; not a measured time.
inline constexpr int kHangGuardMs = 20000;

// The TCP port of an "ncacn_ip_tcp:host[port]" string binding.
inline std::uint16_t PortOf(const std::u16string& binding) {
    std::size_t open = binding.find(u'[');
    std::string port(binding.begin() + static_cast<std::ptrdiff_t>(open) + 1, binding.end() - 1);
    return static_cast<std::uint16_t>(std::stoi(port));
}

// A bind to the test interface, offering fragments of `maxFrag` bytes.
inline rpc::Bytes TestInterfaceBind(std::uint16_t maxFrag = 5840) {
    rpc::pdu::BindPdu bind;
    bind.callId = 1;
    bind.maxXmitFrag = maxFrag;
    bind.maxRecvFrag = maxFrag;
    bind.contexts.push_back({0, kTestInterfaceId, {NdrTransferSyntax}});
    return rpc::pdu::EncodeBind(bind);
}

class RawConnection {
public:
    // Connects to `port` on 127.0.0.1, from the loopback address `source` (another peer address
    // than the test's clients, which connect from 127.0.0.1).
    explicit RawConnection(std::uint16_t port, const char* source = nullptr) {
        m_fd.Reset(::socket(AF_INET, SOCK_STREAM, 0));
        if (source != nullptr) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            ::inet_pton(AF_INET, source, &local.sin_addr);
            if (::bind(m_fd.Get(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
                return;
            }
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const { return m_connected; }
    void Send(rpc::ByteView bytes) { ::send(m_fd.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    void EndSending() { ::shutdown(m_fd.Get(), SHUT_WR); }

    // The next PDU the server sends; nullopt when it closes the connection instead.
    std::optional<rpc::Bytes> Receive() {
        rpc::Bytes header(rpc::pdu::kCommonHeaderSize);
        if (!ReadExact(header)) {
            return std::nullopt;
        }
        std::size_t length = static_cast<std::size_t>(header[8] | header[9] << 8);
        rpc::Bytes pdu = header;
        pdu.resize(std::max(length, rpc::pdu::kCommonHeaderSize));
        if (!ReadExact(std::span(pdu).subspan(rpc::pdu::kCommonHeaderSize))) {
            return std::nullopt;
        }
        return pdu;
    }

    // Whether the server has closed the connection (without sending anything), waiting at most
    // `milliseconds` for it.
    bool ClosedWithin(int milliseconds) {
        pollfd entry{m_fd.Get(), POLLIN, 0};
        if (::poll(&entry, 1, milliseconds) != 1) {
            return false;
        }
        std::uint8_t byte = 0;
        return ::recv(m_fd.Get(), &byte, 1, MSG_DONTWAIT) <= 0;
    }

private:
    bool ReadExact(std::span<std::uint8_t> buffer) {
        std::size_t done = 0;
        while (done < buffer.size()) {
            pollfd entry{m_fd.Get(), POLLIN, 0};
            if (::poll(&entry, 1, kHangGuardMs) != 1) {
                ADD_FAILURE() << "the server neither answered nor closed the connection";
                return false;
            }
            ssize_t got = ::recv(m_fd.Get(), buffer.data() + done, buffer.size() - done, 0);
            if (got <= 0) {
                return false;
            }
            done += static_cast<std::size_t>(got);
        }
        return true;
    }

    platform::UniqueFd m_fd;
    bool m_connected = false;
};

} // namespace rpctest
