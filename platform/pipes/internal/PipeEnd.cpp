/*
 * Moves whole messages over one pipe end's socket. Separate read and write mutexes let one reader
 * and one writer run at once. Read holds the current message in m_message, with m_offset and
 * m_partial carried across calls, so a message larger than the caller's buffer is handed out over
 * several reads.
 */
#include "platform/pipes/internal/PipeEnd.h"

#include "platform/win32/WinError.h"

#include <algorithm>
#include <cstring>
#include <poll.h>

namespace platform {

DWORD PipeEnd::Read(void* buffer, DWORD size, DWORD& read, bool messageMode) {
    read = 0;
    std::lock_guard lock(m_readMutex);
    // A new message is fetched only when none is partly handed out; otherwise the rest of the held
    // one is served first.
    if (!m_partial) {
        switch (pipewire::ReadMessage(m_socket->Fd(), m_message)) {
        case pipewire::ReadResult::Message:
            break;
        case pipewire::ReadResult::Closed:
            return ERROR_BROKEN_PIPE;
        case pipewire::ReadResult::Malformed:
            // After a bad length the following bytes have no known message boundary, so the
            // connection is ended.
            m_socket->Shutdown();
            return ERROR_INVALID_DATA;
        }
        m_offset = 0;
        m_partial = true;
    }
    std::size_t left = m_message.size() - m_offset;
    std::size_t take = std::min<std::size_t>(left, size);
    if (take > 0) {
        std::memcpy(buffer, m_message.data() + m_offset, take);
    }
    m_offset += take;
    read = static_cast<DWORD>(take);
    // Example: a 10-byte message read with a 4-byte buffer returns 4, 4, then 2 bytes, the first
    // two with ERROR_MORE_DATA in message mode. A zero-length message returns success with read 0.
    m_partial = m_offset < m_message.size();
    return messageMode && m_partial ? ERROR_MORE_DATA : ERROR_SUCCESS;
}

bool PipeEnd::PeerClosed() const {
    // A zero timeout makes this a non-blocking check, and POLLRDHUP reports the peer shutting its
    // sending side.
    pollfd entry{m_socket->Fd(), POLLRDHUP, 0};
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

DWORD PipeEnd::Write(const void* data, DWORD size, DWORD& written) {
    written = 0;
    // Checked before locking, so an oversized write never waits on other writers.
    if (size > pipewire::kMaxMessage) {
        return ERROR_INVALID_PARAMETER;
    }
    std::lock_guard lock(m_writeMutex);
    // The ends never half-close: once the other end has closed, nothing written can be read.
    if (PeerClosed() ||
        !pipewire::WriteMessage(m_socket->Fd(), {static_cast<const std::uint8_t*>(data), size})) {
        return ERROR_NO_DATA;
    }
    written = size;
    return ERROR_SUCCESS;
}

} // namespace platform
