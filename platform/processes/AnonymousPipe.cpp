// Anonymous pipes: a Linux pipe whose two descriptors are kept from this process's children
// unless a child is given one as a standard handle.
#include "platform/processes/Process.h"
#include "platform/processes/internal/ProcessObjects.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace platform::processes {
namespace {

DWORD IoError(int error) {
    switch (error) {
    case EPIPE:
        return ERROR_NO_DATA;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    default:
        return ERROR_GEN_FAILURE;
    }
}

// write() on a pipe whose reader has gone would raise SIGPIPE; the call fails instead. The
// signal is blocked for this thread while it writes and a pending one taken away after.
ssize_t WriteWithoutSignal(int fd, const void* data, std::size_t size) {
    sigset_t pipeSignal;
    sigset_t previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    ssize_t written = ::write(fd, data, size);
    int error = errno;
    if (written < 0 && error == EPIPE) {
        const timespec noWait{0, 0};
        sigtimedwait(&pipeSignal, nullptr, &noWait);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return written;
}

} // namespace

DWORD AnonymousPipeEnd::Read(void* buffer, DWORD size, DWORD& read) {
    read = 0;
    if (size == 0) {
        return ERROR_SUCCESS;
    }
    ssize_t count;
    do {
        count = ::read(m_fd.Get(), buffer, size);
    } while (count < 0 && errno == EINTR);
    if (count < 0) {
        return IoError(errno);
    }
    if (count == 0) {
        return ERROR_BROKEN_PIPE; // every write end is closed
    }
    read = static_cast<DWORD>(count);
    return ERROR_SUCCESS;
}

DWORD AnonymousPipeEnd::Write(const void* data, DWORD size, DWORD& written) {
    written = 0;
    const char* bytes = static_cast<const char*>(data);
    while (written < size) {
        ssize_t count = WriteWithoutSignal(m_fd.Get(), bytes + written, size - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return IoError(errno);
        }
        written += static_cast<DWORD>(count);
    }
    return ERROR_SUCCESS;
}

} // namespace platform::processes

BOOL CreatePipe(PHANDLE hReadPipe, PHANDLE hWritePipe, LPSECURITY_ATTRIBUTES lpPipeAttributes, DWORD) {
    using platform::processes::AnonymousPipeEnd;
    if (hReadPipe == nullptr || hWritePipe == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        SetLastError(errno == EMFILE || errno == ENFILE ? ERROR_TOO_MANY_OPEN_FILES : ERROR_GEN_FAILURE);
        return FALSE;
    }
    bool inheritable = lpPipeAttributes != nullptr && lpPipeAttributes->bInheritHandle;
    HANDLE readEnd = platform::InsertHandle(std::make_shared<AnonymousPipeEnd>(fds[0], inheritable));
    HANDLE writeEnd = nullptr;
    if (readEnd != nullptr) {
        writeEnd = platform::InsertHandle(std::make_shared<AnonymousPipeEnd>(fds[1], inheritable));
    } else {
        platform::UniqueFd unused(fds[1]);
    }
    if (writeEnd == nullptr) {
        if (readEnd != nullptr) {
            CloseHandle(readEnd);
        }
        SetLastError(ERROR_NO_SYSTEM_RESOURCES);
        return FALSE;
    }
    *hReadPipe = readEnd;
    *hWritePipe = writeEnd;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
