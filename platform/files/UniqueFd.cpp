/*
 * Closes the descriptors UniqueFd gives up: Reset keeps errno across close, and Close reports what
 * close returned.
 */
#include "platform/files/UniqueFd.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

void UniqueFd::Reset(int fd) {
    const int previous = std::exchange(m_fd, fd);
    // Resetting to the descriptor already held keeps it open instead of closing the one now owned.
    if (previous >= 0 && previous != fd) {
        const int savedErrno = errno;
        ::close(previous);
        errno = savedErrno;
    }
}

bool UniqueFd::Close() {
    // Releasing first leaves the owner empty even when close fails; an empty owner reports
    // success.
    const int fd = Release();
    return fd < 0 || ::close(fd) == 0;
}

} // namespace platform
