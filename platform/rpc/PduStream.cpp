/*
 * Reads one whole fragment from a connection in three steps: one byte under the caller's
 * first-byte limit, then the rest of the header under the rest limit, then the remaining
 * frag_length bytes once the header has passed its checks. FromIo reports a failed read as
 * Interrupted only when no byte has arrived yet. PollTimeout turns the default rest bound into a
 * poll() timeout.
 */
#include "platform/rpc/PduStream.h"

#include "platform/clock/Clock.h"
#include "platform/win32/WinError.h"

#include <chrono>

namespace rpc {
namespace {

// How long (program time) the rest of a fragment that has begun may take to arrive.
constexpr DWORD kFragmentRestTimeoutMs = 60000;

FragmentRead FromIo(IoResult result, bool begun) {
    if (result == IoResult::Interrupted && !begun) {
        return FragmentRead::Interrupted;
    }
    return FragmentRead::Closed;
}

// A wait of `milliseconds` program time as poll() takes it.
int PollTimeout(DWORD milliseconds) {
    // Adding 1 makes up for the truncation in duration_cast, so the wait is never shorter than the
    // scaled duration and never 0.
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(platform::ScaledDuration(milliseconds))
            .count() +
        1);
}

} // namespace

FragmentRead ReadFragment(Connection& connection, std::size_t maxFragment, int interruptFd, Bytes& fragment,
                          DWORD firstByteTimeoutMs, DWORD restTimeoutMs) {
    fragment.resize(pdu::kCommonHeaderSize);
    std::span<std::uint8_t> whole(fragment);
    int firstByteLimit = firstByteTimeoutMs == 0 ? -1 : static_cast<int>(firstByteTimeoutMs);
    IoResult result = connection.Read(whole.first(1), interruptFd, firstByteLimit);
    // With no interrupt descriptor, an Interrupted result under a set first-byte limit is taken to
    // mean that the limit ran out.
    if (result == IoResult::Interrupted && firstByteTimeoutMs != 0 && interruptFd < 0) {
        return FragmentRead::TimedOut;
    }
    if (result != IoResult::Ok) {
        return FromIo(result, false);
    }
    int restLimit =
        restTimeoutMs == 0 ? PollTimeout(kFragmentRestTimeoutMs) : static_cast<int>(restTimeoutMs);
    result = connection.Read(whole.subspan(1), interruptFd, restLimit);
    if (result != IoResult::Ok) {
        return FromIo(result, true);
    }
    pdu::CommonHeader header;
    if (pdu::DecodeCommonHeader(fragment, header) != RPC_S_OK || header.fragLength > maxFragment) {
        return FragmentRead::Malformed;
    }
    // Resizing keeps the header bytes already read, so only the bytes after them are still to
    // come.
    fragment.resize(header.fragLength);
    result = connection.Read(std::span(fragment).subspan(pdu::kCommonHeaderSize), interruptFd, restLimit);
    return result == IoResult::Ok ? FragmentRead::Ok : FromIo(result, true);
}

} // namespace rpc
