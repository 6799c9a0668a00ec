#pragma once
// Reading whole fragments from a connection: the header first, then exactly frag_length bytes,
// after checking frag_length against the largest fragment this side accepts.
#include "platform/rpc/PduHeader.h"
#include "platform/rpc/Transport.h"

namespace rpc {

enum class FragmentRead {
    Ok,
    Closed,      // closed or broken, or a fragment that stopped arriving half-way
    Interrupted, // `interruptFd` became readable first
    Malformed,   // a header that is refused, or a fragment longer than allowed
    TimedOut,    // no fragment began within the time given
};

// Reads the next fragment into `fragment` (resized to it). The first byte is waited for up to
// `firstByteTimeoutMs` of real time (a caller's own bound; 0: as long as it takes; TimedOut
// after it); once a fragment has begun, the rest must follow within a bounded time
// (`restTimeoutMs` of real time when not 0, else the run time's own bound), so that a peer
// stopping half-way holds up nothing but its own connection. When Malformed,
// `fragment` holds the 16 header bytes that were read, so that a bind of another version can
// still be answered.
FragmentRead ReadFragment(Connection& connection, std::size_t maxFragment, int interruptFd, Bytes& fragment,
                          DWORD firstByteTimeoutMs = 0, DWORD restTimeoutMs = 0);

} // namespace rpc
