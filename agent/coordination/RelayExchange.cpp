/*
 * Sends and receives relay messages through the console's mailbox. CallbackRelay forwards each
 * call to the nodeagent callbacks; RelayExchange posts under its own key and polls Fetch until a
 * message of the tag arrives or the attempts run out.
 */
#include "agent/coordination/RelayExchange.h"

#include "agent/include/NodeAgentServer.h"
#include "platform/clock/Clock.h"
#include "platform/win32/WinError.h"

#include <algorithm>

namespace agent::coordination {
namespace {

class ConsoleCallbacks final : public Relay {
public:
    RPC_STATUS Post(LONG senderKey, LONG tag, const BYTE* data, LONG size) override {
        return nodeagent::RelayPost(senderKey, tag, data, size);
    }
    RPC_STATUS Fetch(LONG callerKey, LONG tag, BYTE* data, LONG capacity, LONG* size) override {
        return nodeagent::RelayFetch(callerKey, tag, data, capacity, size);
    }
};

} // namespace

Relay& CallbackRelay() {
    // A function-local static, built on first use and shared by every caller.
    static ConsoleCallbacks callbacks;
    return callbacks;
}

void RelayExchange::Post(LONG tag, std::span<const BYTE> message) const {
    static constexpr BYTE kNothing = 0; // an empty message still sends an array of no bytes
    // Post's RPC status is dropped.
    m_relay.Post(m_ownKey, tag, message.empty() ? &kNothing : message.data(),
                 static_cast<LONG>(message.size()));
}

bool RelayExchange::Fetch(LONG tag, LONG capacity, std::vector<BYTE>& message) const {
    // A negative capacity gives an empty buffer, and since no size can then be both non-negative
    // and at most `capacity`, every attempt fails.
    std::vector<BYTE> buffer(static_cast<std::size_t>(std::max<LONG>(capacity, 0)));
    for (int attempt = 0; attempt < kFetchAttempts; ++attempt) {
        LONG size = 0;
        RPC_STATUS status = m_relay.Fetch(m_ownKey, tag, buffer.data(), capacity, &size);
        // A size beyond the buffer cannot come from a sound console; it counts as nothing fetched.
        if (status == RPC_S_OK && size >= 0 && size <= capacity) {
            message.assign(buffer.begin(), buffer.begin() + size);
            return true;
        }
        Sleep(kFetchPause);
    }
    // After the last failed attempt, `message` is left as it was.
    return false;
}

} // namespace agent::coordination
