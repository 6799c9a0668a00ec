/*
 * Implements the process kernel object and the Win32 calls on it. Each child gets a detached
 * reaper thread: it blocks in waitpid, records the exit code in shared EndState and wakes waiters
 * through the condition variable. WaitForSingleObject waits on that condition with a deadline.
 * TerminateProcess sends SIGKILL to the child's whole process group, and GetExitCodeProcess reads
 * the state under its mutex.
 */
#include "platform/clock/Clock.h"
#include "platform/processes/Process.h"
#include "platform/processes/internal/ProcessObjects.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <thread>

namespace platform::processes {

ProcessObject::ProcessObject(pid_t pid) : m_pid(pid) {
    // The reaper outlives the handle when the child outlives it: the child is never left a zombie.
    std::thread([pid, end = m_end] {
        int status = 0;
        // Retries only when a signal interrupted the wait; after any other error status stays 0,
        // so the recorded exit code is 0.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        std::lock_guard lock(end->mutex);
        // A code set by Terminate is kept over the real status, which would otherwise be 137 for
        // SIGKILL.
        if (!end->terminated) {
            end->exitCode = WIFEXITED(status)     ? static_cast<DWORD>(WEXITSTATUS(status))
                            : WIFSIGNALED(status) ? 128u + static_cast<DWORD>(WTERMSIG(status))
                                                  : 1u;
        }
        end->ended = true;
        end->changed.notify_all();
    }).detach();
}

bool ProcessObject::WaitForEnd(DWORD milliseconds) const {
    std::unique_lock lock(m_end->mutex);
    // The predicate ignores spurious wake-ups and returns true at once if the child has already
    // ended.
    return m_end->changed.wait_until(lock, DeadlineAfter(milliseconds), [&] { return m_end->ended; });
}

void ProcessObject::Terminate(DWORD exitCode) {
    std::lock_guard lock(m_end->mutex);
    // The whole group, so that what the child started ends too and lets go of its pipes, also
    // when the child itself has already ended.
    ::kill(-m_pid, SIGKILL);
    // Only a running child's code is replaced; terminating a child that has already ended leaves
    // its real exit code.
    if (!m_end->ended) {
        m_end->terminated = true;
        m_end->exitCode = exitCode;
    }
}

DWORD ProcessObject::ExitCode() const {
    std::lock_guard lock(m_end->mutex);
    return m_end->ended ? m_end->exitCode : STILL_ACTIVE;
}

} // namespace platform::processes

namespace {

// Sets ERROR_INVALID_HANDLE for a handle that is not a process; each caller then returns its own
// failure value.
std::shared_ptr<platform::processes::ProcessObject> ProcessOf(HANDLE handle) {
    auto process = platform::ObjectAs<platform::processes::ProcessObject>(handle);
    if (process == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
    }
    return process;
}

} // namespace

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    auto process = ProcessOf(hHandle);
    if (process == nullptr) {
        return WAIT_FAILED;
    }
    return process->WaitForEnd(dwMilliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode) {
    auto process = ProcessOf(hProcess);
    if (process == nullptr) {
        return FALSE;
    }
    process->Terminate(uExitCode);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
    auto process = ProcessOf(hProcess);
    if (process == nullptr) {
        return FALSE;
    }
    if (lpExitCode == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpExitCode = process->ExitCode();
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
