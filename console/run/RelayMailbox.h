#pragma once
// The console's post office between the two agents of a run. While a worker's NodeAgent call is
// in progress, its agent posts a message (callback 0) and fetches the other agent's message
// (callback 1); the mailbox copies each posted message in, hands it out once to an agent whose
// key differs from the sender's, and frees it. Twelve slots, one lock held for a whole scan.
//
// Serving the callbacks: the mailbox is the run's nodeagent::CallbackRoutines; the RPC runtime
// calls it on the worker thread whose call is in progress.
#include "agent/include/NodeAgentClient.h"
#include "platform/win32/WinTypes.h"

#include <array>
#include <cstddef>
#include <mutex>
#include <vector>

namespace console::run {

class RelayMailbox final : public nodeagent::CallbackRoutines {
public:
    static constexpr std::size_t kSlotCount = 12;

    // Stores a copy of `size` bytes at `data` in the lowest free slot: 0, or 1721
    // (RPC_S_OUT_OF_RESOURCES) when every slot is taken, no memory is left, or the arguments
    // describe no message (a negative size, no data for a positive size, tag 0).
    RPC_STATUS PostRelayMessage(LONG senderKey, LONG tag, const BYTE* data, LONG size);

    // Copies the first message of `tag` posted under a key other than `callerKey` into `buffer`
    // (capacity bytes), frees its slot and sets `size`: 0, or 1721 when there is none. A message
    // larger than the capacity stays where it is and stops the scan.
    RPC_STATUS FetchRelayMessage(LONG callerKey, LONG tag, BYTE* buffer, LONG capacity, LONG* size);

    // Frees every message; the mailbox is empty afterwards.
    void ClearRelayMailbox();

    // The callbacks, as the RPC runtime calls them.
    RPC_STATUS RelayPost(LONG senderKey, LONG tag, const BYTE* data, LONG sizeA) override;
    RPC_STATUS RelayFetch(LONG callerKey, LONG tag, BYTE* data, LONG sizeA, LONG* size) override;

private:
    struct Slot {
        LONG senderKey = 0;
        LONG tag = 0; // 0: free
        std::vector<BYTE> data;
    };

    std::mutex m_lock;
    std::array<Slot, kSlotCount> m_slots;
};

} // namespace console::run
