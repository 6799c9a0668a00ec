#include "agent/coordination/ChannelServer.h"

#include "agent/coordination/ChannelPipe.h"
#include "agent/coordination/NullSessionRegistration.h"
#include "platform/clock/Clock.h"
#include "platform/files/CreateFile.h"
#include "platform/pipes/Pipe.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Security.h"
#include "platform/win32/WinError.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace agent::coordination {
namespace {

constexpr DWORD kPipeBufferSize = 1024;
constexpr DWORD kPipeDefaultTimeOut = 5000;

struct ConnectionWait {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    DWORD status = ERROR_SUCCESS;
};

// Waits for the client on a thread of its own, so that this thread can give up after its
// waits; giving up, it opens the own pipe once so that the waiting thread's wait completes.
DWORD WaitForClient(HANDLE pipe) {
    ConnectionWait wait; // the waiting thread is joined on every path below
    std::thread waiter;
    try {
        waiter = std::thread([pipe, &wait] {
            DWORD status = ConnectNamedPipe(pipe, nullptr) ? ERROR_SUCCESS : GetLastError();
            std::lock_guard lock(wait.mutex);
            wait.status = status == ERROR_PIPE_CONNECTED ? ERROR_SUCCESS : status;
            wait.done = true;
            wait.ended.notify_all();
        });
    } catch (const std::system_error&) {
        return ERROR_NO_SYSTEM_RESOURCES;
    }
    bool done = false;
    {
        std::unique_lock lock(wait.mutex);
        for (int step = 0; step < kChannelTries && !wait.done; ++step) {
            wait.ended.wait_until(lock, platform::DeadlineAfter(kChannelTryPause), [&] { return wait.done; });
        }
        done = wait.done;
    }
    if (done) {
        waiter.join();
        return wait.status;
    }
    const std::u16string ownPipe = ChannelPipePath(u".");
    platform::UniqueFileHandle self(
        CreateFileW(ownPipe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!self) {
        DisconnectNamedPipe(pipe); // ends the wait all the same
    }
    waiter.join();
    return ERROR_CAN_NOT_COMPLETE;
}

// Ends the serving of a client that stays silent for 10 waits of 5000 ms after node 1's last
// word: a node 2 that is alive but stuck would otherwise hold node 1's procedure, and with it
// the console's run, for ever. It disconnects the pipe, which ends the read in progress.
class SilenceWatch {
public:
    explicit SilenceWatch(HANDLE pipe) : m_pipe(pipe), m_deadline(Bound()), m_thread([this] { Watch(); }) {}
    ~SilenceWatch() {
        {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
            m_changed.notify_all();
        }
        m_thread.join();
    }
    SilenceWatch(const SilenceWatch&) = delete;
    SilenceWatch& operator=(const SilenceWatch&) = delete;

    // Node 1 has heard from the client, or answered it: the bound starts again.
    void Restart() {
        std::lock_guard lock(m_mutex);
        m_deadline = Bound();
        m_changed.notify_all();
    }
    bool Expired() {
        std::lock_guard lock(m_mutex);
        return m_expired;
    }

private:
    static std::chrono::steady_clock::time_point Bound() {
        return platform::DeadlineAfter(kChannelTries * kChannelTryPause);
    }

    void Watch() {
        std::unique_lock lock(m_mutex);
        while (!m_stopped) {
            const auto deadline = m_deadline;
            if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout &&
                std::chrono::steady_clock::now() >= m_deadline && !m_stopped) {
                m_expired = true;
                lock.unlock();
                DisconnectNamedPipe(m_pipe);
                return;
            }
        }
    }

    HANDLE m_pipe;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_stopped = false;
    bool m_expired = false;
    std::thread m_thread; // last: it starts once the rest is ready
};

DWORD ServeClient(HANDLE pipe, ChannelCommands& commands) {
    std::optional<SilenceWatch> watch;
    try {
        watch.emplace(pipe);
    } catch (const std::system_error&) {
        return ERROR_NO_SYSTEM_RESOURCES;
    }
    DWORD result = ERROR_SUCCESS;
    for (;;) {
        CommandRecordBytes request{};
        DWORD read = 0;
        if (!ReadFile(pipe, request.data(), static_cast<DWORD>(request.size()), &read, nullptr)) {
            if (watch->Expired()) {
                return ERROR_SEM_TIMEOUT;
            }
            // A message longer than a record is a request of another length too.
            return GetLastError() == ERROR_MORE_DATA ? ERROR_INVALID_DATA : result;
        }
        watch->Restart();
        CommandRecord record;
        if (DecodeCommandRecord(std::span(request.data(), read), record) != ERROR_SUCCESS) {
            return ERROR_INVALID_DATA;
        }
        commands.Serve(record);
        result = record.status;
        CommandRecordBytes reply{};
        EncodeCommandRecord(record, reply); // a decoded text always fits again
        DWORD written = 0;
        if (!WriteFile(pipe, reply.data(), static_cast<DWORD>(reply.size()), &written, nullptr)) {
            return result;
        }
        watch->Restart();
    }
}

} // namespace

DWORD ServeChannel(ChannelCommands& commands) {
    NullSessionRegistration registration(kChannelPipeName);
    DWORD status = registration.Add();
    if (status != ERROR_SUCCESS) {
        return status;
    }
    SECURITY_DESCRIPTOR descriptor{};
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), &descriptor, TRUE};
    if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE)) {
        return GetLastError();
    }
    const std::u16string path = ChannelPipePath(u".");
    platform::UniqueFileHandle pipe(CreateNamedPipeW(
        path.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1,
        kPipeBufferSize, kPipeBufferSize, kPipeDefaultTimeOut, &attributes));
    if (!pipe) {
        return GetLastError();
    }
    status = WaitForClient(pipe.Get());
    if (status == ERROR_SUCCESS) {
        status = ServeClient(pipe.Get(), commands);
    }
    FlushFileBuffers(pipe.Get());
    DisconnectNamedPipe(pipe.Get());
    commands.CloseDevice();
    return status;
}

} // namespace agent::coordination
