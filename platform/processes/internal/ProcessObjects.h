#pragma once
// The kernel objects of the processes family: the ends of an anonymous pipe (a Linux pipe's
// descriptor) and a child process (its process group, waited for on a thread of its own).
#include "platform/files/Handle.h"
#include "platform/files/UniqueFd.h"
#include "platform/win32/WinError.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <sys/types.h>

namespace platform::processes {

class AnonymousPipeEnd : public KernelObject {
public:
    AnonymousPipeEnd(int fd, bool inheritable) : m_fd(fd), m_inheritable(inheritable) {}

    DWORD Read(void* buffer, DWORD size, DWORD& read) override;
    DWORD Write(const void* data, DWORD size, DWORD& written) override;
    DWORD Flush() override { return ERROR_SUCCESS; }

    int Fd() const { return m_fd.Get(); }
    bool Inheritable() const { return m_inheritable; }

private:
    platform::UniqueFd m_fd;
    bool m_inheritable;
};

class ProcessObject : public KernelObject {
public:
    // Takes over child `pid`, the leader of its own process group, and reaps it when it ends.
    explicit ProcessObject(pid_t pid);

    pid_t Pid() const { return m_pid; }
    // True when it ended within `milliseconds` of program time.
    bool WaitForEnd(DWORD milliseconds) const;
    void Terminate(DWORD exitCode);
    DWORD ExitCode() const; // STILL_ACTIVE while it runs

private:
    struct EndState {
        std::mutex mutex;
        std::condition_variable changed;
        bool ended = false;
        bool terminated = false;
        DWORD exitCode = 0;
    };

    pid_t m_pid;
    std::shared_ptr<EndState> m_end = std::make_shared<EndState>();
};

// What PROCESS_INFORMATION::hThread stands for: the child's first thread, which the lab does not
// expose; closing its handle is all a program does with it.
class ThreadObject : public KernelObject {};

} // namespace platform::processes
