/*
 * Posting copies into the first slot whose tag is 0; fetching copies out of the first slot with
 * the wanted tag and a different sender key, then resets it to Slot{}, which frees it. Both scans
 * hold m_lock, so the two workers' callbacks never take the same slot. The RelayPost and
 * RelayFetch overrides only forward.
 */
#include "console/run/RelayMailbox.h"

#include "platform/win32/WinError.h"

#include <algorithm>
#include <new>

namespace console::run {

RPC_STATUS RelayMailbox::PostRelayMessage(LONG senderKey, LONG tag, const BYTE* data, LONG size) {
    // Tag 0 marks a free slot, so a message under it could never be fetched.
    if (tag == 0 || size < 0 || (size > 0 && data == nullptr)) {
        return RPC_S_OUT_OF_RESOURCES;
    }
    std::lock_guard guard(m_lock);
    // The lowest index wins, so slots fill from 0 upward.
    auto free = std::find_if(m_slots.begin(), m_slots.end(), [](const Slot& slot) { return slot.tag == 0; });
    if (free == m_slots.end()) {
        return RPC_S_OUT_OF_RESOURCES;
    }
    try {
        // The bytes are copied before the tag is set, so a failed allocation leaves the slot free.
        free->data.assign(data, data + size);
    } catch (const std::bad_alloc&) {
        free->data = {};
        return RPC_S_OUT_OF_RESOURCES;
    }
    free->senderKey = senderKey;
    free->tag = tag;
    return RPC_S_OK;
}

RPC_STATUS RelayMailbox::FetchRelayMessage(LONG callerKey, LONG tag, BYTE* buffer, LONG capacity,
                                           LONG* size) {
    // Zeroed before the checks, so every failure with a size pointer reports 0 bytes.
    if (size != nullptr) {
        *size = 0;
    }
    if (tag == 0 || size == nullptr || capacity < 0 || (capacity > 0 && buffer == nullptr)) {
        return RPC_S_OUT_OF_RESOURCES;
    }
    std::lock_guard guard(m_lock);
    // If key 1 posts under tag 5, a fetch of tag 5 by key 1 fails, and one by key 2 gets the bytes
    // and frees the slot.
    auto match = std::find_if(m_slots.begin(), m_slots.end(), [&](const Slot& slot) {
        return slot.tag == tag && slot.senderKey != callerKey;
    });
    if (match == m_slots.end() || match->data.size() > static_cast<std::size_t>(capacity)) {
        return RPC_S_OUT_OF_RESOURCES;
    }
    // The bytes are copied out before the slot is reset.
    std::copy(match->data.begin(), match->data.end(), buffer);
    *size = static_cast<LONG>(match->data.size());
    *match = Slot{};
    return RPC_S_OK;
}

void RelayMailbox::ClearRelayMailbox() {
    std::lock_guard guard(m_lock);
    m_slots.fill(Slot{});
}

RPC_STATUS RelayMailbox::RelayPost(LONG senderKey, LONG tag, const BYTE* data, LONG sizeA) {
    return PostRelayMessage(senderKey, tag, data, sizeA);
}

RPC_STATUS RelayMailbox::RelayFetch(LONG callerKey, LONG tag, BYTE* data, LONG sizeA, LONG* size) {
    return FetchRelayMessage(callerKey, tag, data, sizeA, size);
}

} // namespace console::run
