#pragma once
// How an agent exchanges one message with the other node's agent through the console's
// mailbox, while one of its procedures is being served: it posts its own message once (what
// becomes of it is not checked: a lost message shows on the other side as a silent peer), then
// fetches the other node's message of the same tag, up to 10 times, pausing 5000 ms after each
// attempt that found nothing. A silent peer therefore costs 50 seconds.
#include "platform/rpc/RpcInterface.h"
#include "platform/win32/WinTypes.h"

#include <span>
#include <vector>

namespace agent::coordination {

// Domain names: UTF-16 with the NUL, or empty when a node has none.
inline constexpr LONG kDomainTag = 0x40000;
inline constexpr LONG kDomainCapacity = 512; // bytes
// Drive records (agent/coordination/DriveRecord.h), or empty.
inline constexpr LONG kDriveTag = 0x20000;
inline constexpr LONG kDriveCapacity = 1344; // bytes: 24 records

inline constexpr int kFetchAttempts = 10;
inline constexpr DWORD kFetchPause = 5000; // ms

// The mailbox as the agent reaches it.
class Relay {
public:
    virtual ~Relay() = default;
    virtual RPC_STATUS Post(LONG senderKey, LONG tag, const BYTE* data, LONG size) = 0;
    virtual RPC_STATUS Fetch(LONG callerKey, LONG tag, BYTE* data, LONG capacity, LONG* size) = 0;
};

// The console whose NodeAgent call this thread serves, through the two callbacks.
Relay& CallbackRelay();

class RelayExchange {
public:
    RelayExchange(Relay& relay, LONG ownKey) : m_relay(relay), m_ownKey(ownKey) {}

    // Posts `message` under this node's key, once.
    void Post(LONG tag, std::span<const BYTE> message) const;

    // The first message of `tag` from another key that fits `capacity` bytes; false after
    // kFetchAttempts attempts without one.
    bool Fetch(LONG tag, LONG capacity, std::vector<BYTE>& message) const;

private:
    Relay& m_relay;
    LONG m_ownKey;
};

} // namespace agent::coordination
