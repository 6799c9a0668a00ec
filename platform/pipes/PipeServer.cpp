/*
 * Serves one named pipe instance. Create listens on a TCP port, registers the instance with its
 * own computer's router under a fresh random secret, and starts an acceptor thread. The thread
 * admits an opener whose ticket checks out while the instance is Listening, makes it Connected and
 * wakes ConnectNamedPipe. Connect turns Disconnected into Listening, Disconnect returns any state
 * but Closed to Disconnected, and Close makes it Closed, stops the thread through a wake pipe and
 * unregisters. Reads, writes and flushes reach the client end only while Connected.
 */
#include "platform/pipes/Pipe.h"
#include "platform/pipes/PipeName.h"
#include "platform/pipes/internal/PipeObjects.h"

#include "platform/text/Utf16.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

// The ticket checker gets the same secret and registration id the router seals this instance's
// tickets with.
PipeServerObject::PipeServerObject(bool messageRead, std::shared_ptr<pipewire::Socket> listener,
                                   const PipeSecret& secret, std::uint64_t registration)
    : PipeObject(messageRead), m_listener(std::move(listener)), m_tickets(secret, registration),
      m_registration(registration) {}

DWORD PipeServerObject::Create(std::u16string_view name, bool messageRead, DWORD maxInstances,
                               std::shared_ptr<PipeServerObject>& out) {
    std::shared_ptr<PipeRouterLink> link = CurrentPipeRouterLink();
    std::string host;
    DWORD status = link->ServingHost(host);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    PipeRegistration registration;
    registration.name = std::u16string(name);
    registration.maxInstances = maxInstances;
    registration.pid = static_cast<std::int32_t>(::getpid());
    // A failure to get random bytes is reported as ERROR_NOT_ENOUGH_MEMORY.
    if (!logon::RandomBytes(registration.secret.data(), registration.secret.size())) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    // The listener exists before registration, so the router learns only of an instance that can
    // already accept connections.
    int fd = pipewire::ListenTcp(host, registration.port);
    if (fd < 0) {
        return ERROR_NO_SYSTEM_RESOURCES;
    }
    auto listener = std::make_shared<pipewire::Socket>(fd);
    std::uint64_t id = 0;
    status = link->Register(registration, id);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    std::shared_ptr<PipeServerObject> server(
        new PipeServerObject(messageRead, listener, registration.secret, id));
    // Kept so that Close unregisters through the same link, even if another link is installed
    // afterwards.
    server->m_link = link;
    int wake[2];
    // The wake pipe lets Close end the acceptor's poll, which otherwise waits with no timeout.
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        link->Unregister(id);
        return ERROR_NO_SYSTEM_RESOURCES;
    }
    server->m_wake[0].Reset(wake[0]);
    server->m_wake[1].Reset(wake[1]);
    // The thread holds a raw pointer; the destructor joins it, so the object outlives the thread.
    server->m_acceptor = std::thread([raw = server.get()] { raw->TakeClients(); });
    out = std::move(server);
    return ERROR_SUCCESS;
}

PipeServerObject::~PipeServerObject() {
    // Close writes to the wake pipe first, so the join below can return.
    Close();
    if (m_acceptor.joinable()) {
        m_acceptor.join();
    }
}

void PipeServerObject::TakeClients() {
    for (;;) {
        pollfd entries[2] = {{m_listener->Fd(), POLLIN, 0}, {m_wake[0].Get(), POLLIN, 0}};
        if (::poll(entries, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // The wake end is tested before accepting, so a Close ends the loop even when a connection
        // is waiting.
        if (entries[1].revents != 0) {
            return;
        }
        // A failed accept is dropped and the loop polls again.
        int fd = ::accept4(m_listener->Fd(), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            Admit(std::make_shared<pipewire::Socket>(fd));
        }
    }
}

void PipeServerObject::Admit(std::shared_ptr<pipewire::Socket> socket) {
    std::vector<std::uint8_t> ticket;
    PipeOpener opener;
    // Admit runs on the acceptor thread, so openers are handled one at a time and a slow one holds
    // up the next.
    if (!pipewire::ReadOpenRequest(socket->Fd(), ticket)) {
        return;
    }
    if (ticket.empty()) { // WaitNamedPipeW asks whether the instance would take a client
        std::lock_guard lock(m_mutex);
        // The probe is answered and its socket closed on return; the instance takes no client from
        // it.
        pipewire::SendOpenReply(socket->Fd(), m_state == State::Listening ? ERROR_SUCCESS : ERROR_PIPE_BUSY);
        return;
    }
    // The ticket is checked before taking m_mutex.
    if (!m_tickets.Check(ticket, opener)) {
        pipewire::SendOpenReply(socket->Fd(), ERROR_ACCESS_DENIED);
        return;
    }
    std::lock_guard lock(m_mutex);
    // Connected, Disconnected and Closed all answer busy; only Listening takes a client.
    if (m_state != State::Listening) {
        pipewire::SendOpenReply(socket->Fd(), ERROR_PIPE_BUSY);
        return;
    }
    // The state changes only after the opener has received its success reply, under the same lock.
    if (!pipewire::SendOpenReply(socket->Fd(), ERROR_SUCCESS)) {
        return; // the opener went away before it was let in
    }
    m_client = std::make_shared<PipeEnd>(std::move(socket));
    m_opener = std::move(opener);
    m_state = State::Connected;
    m_changed.notify_all();
}

DWORD PipeServerObject::Connect() {
    std::unique_lock lock(m_mutex);
    if (m_state == State::Connected) {
        // A client that came and went shows as ERROR_NO_DATA, one still there as
        // ERROR_PIPE_CONNECTED.
        return m_client->PeerClosed() ? ERROR_NO_DATA : ERROR_PIPE_CONNECTED;
    }
    if (m_state == State::Disconnected) {
        m_state = State::Listening;
    }
    // Ends on Connected, on Closed, or on a Disconnect from another thread; the last two give
    // ERROR_OPERATION_ABORTED.
    m_changed.wait(lock, [&] { return m_state != State::Listening; });
    return m_state == State::Connected ? ERROR_SUCCESS : ERROR_OPERATION_ABORTED;
}

DWORD PipeServerObject::Disconnect() {
    std::shared_ptr<PipeEnd> client;
    {
        std::lock_guard lock(m_mutex);
        if (m_state == State::Closed) {
            return ERROR_INVALID_HANDLE;
        }
        // The client end is taken out under the lock and shut down after it, so a Read or Write
        // holding its own copy is not freed in the meantime.
        client = std::move(m_client);
        m_opener = PipeOpener{};
        m_state = State::Disconnected;
        m_changed.notify_all();
    }
    if (client) {
        client->Shutdown();
    }
    return ERROR_SUCCESS;
}

DWORD PipeServerObject::ClientAccount(std::optional<std::u16string>& account) {
    std::lock_guard lock(m_mutex);
    if (m_state != State::Connected) {
        return ERROR_PIPE_NOT_CONNECTED;
    }
    account = m_opener.account;
    return ERROR_SUCCESS;
}

// Maps each state to the status a Read, Write or Flush sees.
DWORD PipeServerObject::ConnectedEnd(std::shared_ptr<PipeEnd>& end) {
    std::lock_guard lock(m_mutex);
    switch (m_state) {
    case State::Connected:
        end = m_client;
        return ERROR_SUCCESS;
    case State::Listening:
        return ERROR_PIPE_LISTENING;
    case State::Disconnected:
        return ERROR_PIPE_NOT_CONNECTED;
    case State::Closed:
        return ERROR_INVALID_HANDLE;
    }
    return ERROR_INVALID_HANDLE;
}

DWORD PipeServerObject::Read(void* buffer, DWORD size, DWORD& read) {
    read = 0;
    std::shared_ptr<PipeEnd> end;
    DWORD status = ConnectedEnd(end);
    // Reads use a copy of the end, without holding m_mutex, so a blocking read does not stop
    // Disconnect or Close.
    return status == ERROR_SUCCESS ? end->Read(buffer, size, read, m_messageRead) : status;
}

DWORD PipeServerObject::Write(const void* data, DWORD size, DWORD& written) {
    written = 0;
    std::shared_ptr<PipeEnd> end;
    DWORD status = ConnectedEnd(end);
    return status == ERROR_SUCCESS ? end->Write(data, size, written) : status;
}

DWORD PipeServerObject::Flush() {
    std::shared_ptr<PipeEnd> end;
    DWORD status = ConnectedEnd(end);
    // While Listening there is nothing to flush; while Disconnected it reports
    // ERROR_PIPE_NOT_CONNECTED.
    return status == ERROR_PIPE_LISTENING ? ERROR_SUCCESS : status; // writes are on the wire when they return
}

void PipeServerObject::Close() {
    std::shared_ptr<PipeEnd> client;
    {
        std::lock_guard lock(m_mutex);
        // A second Close returns here, so the destructor's call after an explicit Close does
        // nothing.
        if (m_state == State::Closed) {
            return;
        }
        client = std::move(m_client);
        m_state = State::Closed;
        m_changed.notify_all();
    }
    if (client) {
        client->Shutdown();
    }
    char wake = 1;
    // Any byte makes the wake end readable; a failed write is ignored.
    [[maybe_unused]] ssize_t ignored = ::write(m_wake[1].Get(), &wake, 1);
    m_link->Unregister(m_registration);
}

} // namespace platform

HANDLE CreateNamedPipeW(LPCWSTR lpName, DWORD dwOpenMode, DWORD dwPipeMode, DWORD nMaxInstances, DWORD, DWORD,
                        DWORD, LPSECURITY_ATTRIBUTES) {
    platform::PipePath path;
    // Neither access bit set means no direction, which is refused below.
    DWORD access = dwOpenMode & PIPE_ACCESS_DUPLEX;
    DWORD knownOpen = PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_WRITE_THROUGH;
    DWORD knownMode = PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE;
    // Only "." names are served; a pipe cannot be created on another computer.
    if (lpName == nullptr || !platform::ParsePipePath(platform::WideView(lpName), path) ||
        !platform::IsOwnComputer(path.server)) {
        return platform::Fail(ERROR_INVALID_NAME, INVALID_HANDLE_VALUE);
    }
    bool messageType = (dwPipeMode & PIPE_TYPE_MESSAGE) != 0;
    bool messageRead = (dwPipeMode & PIPE_READMODE_MESSAGE) != 0;
    // PIPE_NOWAIT and FILE_FLAG_OVERLAPPED fall outside the known bits. Example: a pipe mode of 6
    // (message type with message read) passes, while 2 (message read on a byte pipe) is refused.
    // The maximum must be 1 to 255.
    if (access == 0 || (dwOpenMode & ~knownOpen) != 0 || (dwPipeMode & ~knownMode) != 0 ||
        (messageRead && !messageType) || nMaxInstances == 0 || nMaxInstances > PIPE_UNLIMITED_INSTANCES) {
        return platform::Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    }
    std::shared_ptr<platform::PipeServerObject> server;
    DWORD status = platform::PipeServerObject::Create(path.name, messageRead, nMaxInstances, server);
    HANDLE handle = status == ERROR_SUCCESS ? platform::InsertHandle(server) : nullptr;
    if (status == ERROR_SUCCESS && handle == nullptr) {
        status = ERROR_TOO_MANY_OPEN_FILES;
        // Close unregisters the instance the handle could not be made for.
        server->Close();
    }
    return platform::Finish(status, handle, INVALID_HANDLE_VALUE);
}

BOOL ConnectNamedPipe(HANDLE hNamedPipe, LPOVERLAPPED lpOverlapped) {
    auto server = platform::ObjectAs<platform::PipeServerObject>(hNamedPipe);
    // Only blocking waits are offered, so any OVERLAPPED is refused.
    DWORD status = !server                   ? ERROR_INVALID_HANDLE
                   : lpOverlapped != nullptr ? ERROR_INVALID_PARAMETER
                                             : server->Connect();
    return platform::Finish(status);
}

BOOL DisconnectNamedPipe(HANDLE hNamedPipe) {
    auto server = platform::ObjectAs<platform::PipeServerObject>(hNamedPipe);
    DWORD status = server ? server->Disconnect() : ERROR_INVALID_HANDLE;
    return platform::Finish(status);
}

BOOL SetNamedPipeHandleState(HANDLE hNamedPipe, LPDWORD lpMode, LPDWORD lpMaxCollectionCount,
                             LPDWORD lpCollectDataTimeout) {
    auto pipe = platform::ObjectAs<platform::PipeObject>(hNamedPipe);
    DWORD status = ERROR_SUCCESS;
    if (!pipe) {
        status = ERROR_INVALID_HANDLE;
    } else if (lpMaxCollectionCount != nullptr || lpCollectDataTimeout != nullptr ||
               (lpMode != nullptr && (*lpMode & ~PIPE_READMODE_MESSAGE) != 0)) {
        status = ERROR_INVALID_PARAMETER;
    } else if (lpMode != nullptr) {
        pipe->SetMessageRead((*lpMode & PIPE_READMODE_MESSAGE) != 0);
    }
    return platform::Finish(status);
}

namespace platform {

DWORD PipeClientAccount(HANDLE serverEnd, std::optional<std::u16string>& account) {
    auto server = ObjectAs<PipeServerObject>(serverEnd);
    // A client handle, or one of any other kind, is not a server end and gives
    // ERROR_INVALID_HANDLE.
    return server ? server->ClientAccount(account) : ERROR_INVALID_HANDLE;
}

} // namespace platform
