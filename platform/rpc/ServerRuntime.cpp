/*
 * The process-wide RPC server runtime and the C entry points that forward to it. Endpoints,
 * interfaces and authentication services sit under one shared mutex; Listen reopens closed
 * endpoints, starts the minimum number of connection threads and one acceptor thread per open
 * listener. Acceptors push accepted connections into a queue that the connection threads drain,
 * and a new thread is started whenever the queue would outnumber the idle threads. Stopping is a
 * write to an eventfd that the accepts watch. WaitListen, whether called directly or by a blocking
 * Listen, waits for every thread to leave, drops what is still queued and closes the listeners
 * until the next Listen.
 */
#include "platform/rpc/ServerRuntime.h"

#include "platform/clock/Clock.h"
#include "platform/rpc/BindingHandle.h"
#include "platform/rpc/SocketTransports.h"
#include "platform/win32/WinError.h"

#include <malloc.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace rpc {
namespace {

// Connections served at once, idle ones included; a connection beyond is closed at once.
constexpr unsigned kMaxConnectionThreads = 4096;
// Pause after a failed accept (out of descriptors) before the next try.
constexpr DWORD kAcceptRetryMs = 50;
// Blocks from this size on are mapped on their own (and unmapped when freed).
constexpr int kLargeBlockBytes = 128 * 1024;
// After this many bytes of call bodies have been freed, the heaps give their free memory back.
constexpr std::size_t kTrimAfterBytes = 4 * 1024 * 1024;

// The eventfd is nonblocking, so this reads until the counter is empty and read fails with EAGAIN;
// on a failed eventfd (-1) the first read fails.
void DrainStopEvent(int fd) {
    std::uint64_t value = 0;
    while (::read(fd, &value, sizeof value) == sizeof value) {
    }
}

} // namespace

ServerRuntime& ServerRuntime::Instance() {
    static ServerRuntime* server = new ServerRuntime; // detached threads may use it until the process ends
    return *server;
}

// If eventfd fails, m_stopFd stays -1, and Listen refuses with RPC_S_OUT_OF_RESOURCES rather than
// running with no way to stop.
ServerRuntime::ServerRuntime() : m_stopFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    // Large blocks (call bodies) get pages of their own that go back to the system when freed.
    // Left to itself the heap raises this threshold after the first large block is freed and
    // then serves large blocks from the connection threads' heaps, whose free space it keeps:
    // a server that runs for days would keep the peak of one burst of large calls.
    ::mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
}

// The endpoint opens at once, even before Listen, and is recorded under the address and name the
// listener reports. With an empty endpoint, that name is whatever the transport gave it.
RPC_STATUS ServerRuntime::UseProtseq(std::u16string_view protseq, std::u16string_view endpoint) {
    std::shared_ptr<Transport> transport;
    RPC_STATUS status = FindTransport(protseq, transport);
    if (status != RPC_S_OK) {
        return status;
    }
    std::unique_ptr<Listener> listener;
    status = transport->Listen(endpoint, listener);
    if (status != RPC_S_OK) {
        return status;
    }
    // Only the append and the acceptor start run under the lock, so an endpoint added during a
    // listening period gets exactly one acceptor, and one added before gets its acceptor from
    // Listen.
    std::lock_guard lock(m_registrationMutex);
    m_endpoints.push_back(
        {std::u16string(protseq), listener->NetworkAddress(), listener->Endpoint(), std::move(listener)});
    if (m_listening) {
        StartAcceptor(*m_endpoints.back().listener);
    }
    return RPC_S_OK;
}

RPC_STATUS ServerRuntime::InquireBindings(RPC_BINDING_VECTOR** bindings) {
    if (bindings == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    *bindings = nullptr;
    std::shared_lock lock(m_registrationMutex);
    if (m_endpoints.empty()) {
        return RPC_S_NO_BINDINGS;
    }
    std::size_t count = m_endpoints.size();
    // RPC_BINDING_VECTOR already holds one handle, so only count - 1 more are added; three
    // endpoints give the header plus two handles. The empty check keeps count - 1 from wrapping.
    // RpcBindingVectorFree releases this block.
    void* block = ::operator new(sizeof(RPC_BINDING_VECTOR) + (count - 1) * sizeof(RPC_BINDING_HANDLE));
    auto* vector = static_cast<RPC_BINDING_VECTOR*>(block);
    vector->Count = static_cast<ULONG>(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Endpoint& endpoint = m_endpoints[i];
        StringBindingParts parts;
        parts.protseq = endpoint.protseq;
        parts.networkAddress = endpoint.networkAddress;
        parts.endpoint = endpoint.name;
        vector->BindingH[i] = NewBinding(std::move(parts), true);
    }
    *bindings = vector;
    return RPC_S_OK;
}

RPC_STATUS ServerRuntime::RegisterInterface(const RPC_SERVER_INTERFACE* serverInterface) {
    if (serverInterface == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    if (serverInterface->TransferSyntax != NdrTransferSyntax) {
        return RPC_S_UNSUPPORTED_TRANS_SYN;
    }
    std::lock_guard lock(m_registrationMutex);
    // Registering the same structure twice succeeds. A different structure with an equal interface
    // identifier is refused, so at most one structure per identifier is held.
    for (const RPC_SERVER_INTERFACE* registered : m_interfaces) {
        if (registered == serverInterface) {
            return RPC_S_OK;
        }
        if (registered->InterfaceId == serverInterface->InterfaceId) {
            return RPC_S_TYPE_ALREADY_REGISTERED;
        }
    }
    m_interfaces.push_back(serverInterface);
    return RPC_S_OK;
}

RPC_STATUS ServerRuntime::UnregisterInterface(const RPC_SERVER_INTERFACE* serverInterface) {
    std::lock_guard lock(m_registrationMutex);
    // Matched by pointer only; connections that already found the interface hold their own copy
    // from FindInterface.
    auto found = std::find(m_interfaces.begin(), m_interfaces.end(), serverInterface);
    if (found == m_interfaces.end()) {
        return RPC_S_UNKNOWN_IF;
    }
    m_interfaces.erase(found);
    return RPC_S_OK;
}

RPC_STATUS ServerRuntime::RegisterAuthInfo(ULONG authnService) {
    // Callers are authenticated by the transport (a named pipe's opener); the service only has
    // to be one this run time knows.
    if (authnService != RPC_C_AUTHN_WINNT && authnService != RPC_C_AUTHN_NONE) {
        return RPC_S_UNKNOWN_AUTHN_SERVICE;
    }
    std::lock_guard lock(m_registrationMutex);
    // Each accepted service is stored once, however often it is registered.
    if (std::find(m_authnServices.begin(), m_authnServices.end(), authnService) == m_authnServices.end()) {
        m_authnServices.push_back(authnService);
    }
    return RPC_S_OK;
}

bool ServerRuntime::FindInterface(const RPC_SYNTAX_IDENTIFIER& abstractSyntax,
                                  RPC_SERVER_INTERFACE& found) const {
    std::shared_lock lock(m_registrationMutex);
    for (const RPC_SERVER_INTERFACE* registered : m_interfaces) {
        const RPC_SYNTAX_IDENTIFIER& id = registered->InterfaceId;
        // The first match in registration order wins. A server at 1.2 accepts binds for 1.0 to
        // 1.2, but not for 1.3 or 2.0.
        if (id.SyntaxGUID == abstractSyntax.SyntaxGUID &&
            id.SyntaxVersion.MajorVersion == abstractSyntax.SyntaxVersion.MajorVersion &&
            abstractSyntax.SyntaxVersion.MinorVersion <= id.SyntaxVersion.MinorVersion) {
            found = *registered;
            return true;
        }
    }
    return false;
}

bool ServerRuntime::BeginCall() {
    // fetch_add returns the count before this call. With a maximum of 2 and 2 active, it returns
    // 2, so the increment is undone and false is returned.
    if (m_activeCalls.fetch_add(1) >= m_maximumCalls.load()) {
        m_activeCalls.fetch_sub(1);
        return false;
    }
    return true;
}

void ServerRuntime::EndCall() {
    m_activeCalls.fetch_sub(1);
}

bool ServerRuntime::ReserveCallBytes(std::size_t count) {
    // The test is held > budget - count, and count > budget is checked first, so neither the
    // subtraction nor held + count can wrap. With a 64 MiB budget, 60 MiB held and a 5 MiB
    // request, 60 > 59 refuses. A failed compare_exchange_weak reloads held, and the loop retests.
    std::size_t budget = Limits().unfinishedCallBytes;
    std::size_t held = m_unfinishedCallBytes.load();
    do {
        if (count > budget || held > budget - count) {
            return false;
        }
    } while (!m_unfinishedCallBytes.compare_exchange_weak(held, held + count));
    return true;
}

void ServerRuntime::ReleaseCallBytes(std::size_t count) {
    m_unfinishedCallBytes.fetch_sub(count);
    // fetch_add returns the previous total, so adding count gives the new one. For example, 3.5
    // MiB before plus 1 MiB is 4.5 MiB, which is at least 4 MiB, so the heaps are trimmed.
    if (m_releasedSinceTrim.fetch_add(count) + count >= kTrimAfterBytes) {
        ReturnFreedMemory();
    }
}

// Call bodies and connection buffers come from the heaps of the connection threads, which keep
// freed memory for reuse; a server that runs for days must not keep the peak of one burst.
void ServerRuntime::ReturnFreedMemory() {
    // The counter is reset before the trim, so bytes released while trimming count toward the next
    // one.
    m_releasedSinceTrim = 0;
    ::malloc_trim(0);
}

ServerLimits ServerRuntime::Limits() const {
    std::lock_guard lock(m_limitsMutex);
    return m_limits;
}

void ServerRuntime::SetLimits(const ServerLimits& limits) {
    std::lock_guard lock(m_limitsMutex);
    m_limits = limits;
}

RPC_STATUS ServerRuntime::Listen(unsigned minimumThreads, unsigned maximumCalls, bool dontWait) {
    {
        std::lock_guard registration(m_registrationMutex);
        if (m_endpoints.empty()) {
            return RPC_S_NO_PROTSEQS_REGISTERED;
        }
        // For example, Listen(5, 3) is refused, as is any maximum of zero.
        if (maximumCalls == 0 || minimumThreads > maximumCalls) {
            return RPC_S_MAX_CALLS_TOO_SMALL;
        }
        if (m_listening) {
            return RPC_S_ALREADY_LISTENING;
        }
        if (m_stopFd < 0) {
            return RPC_S_OUT_OF_RESOURCES;
        }
        // The endpoints that the previous WaitListen closed are reopened under their recorded
        // names.
        RPC_STATUS reopened = ReopenEndpoints();
        if (reopened != RPC_S_OK) {
            return reopened;
        }
        // WaitListen only polls the event and never reads it, so the counter of the last stop is
        // still set; without clearing it, the acceptors of this period would end at once.
        DrainStopEvent(m_stopFd);
        {
            std::lock_guard pool(m_poolMutex);
            m_stopping = false;
            // Thread counts above the pool's cap are clamped, and this many threads are started
            // under the pool lock that StartWorker needs.
            m_minimumThreads = std::min(minimumThreads, kMaxConnectionThreads);
            // The new generation tells a WaitListen that took the old value that its period has
            // already ended.
            ++m_listenGeneration;
            for (unsigned i = 0; i < m_minimumThreads; ++i) {
                StartWorker();
            }
        }
        // The call maximum is set before the server is marked as listening, so no call of this
        // period is checked against an old maximum.
        m_maximumCalls = maximumCalls;
        m_listening = true;
        for (Endpoint& endpoint : m_endpoints) {
            // An endpoint that failed to reopen stays closed and gets no acceptor; it is retried
            // at the next Listen.
            if (endpoint.listener) {
                StartAcceptor(*endpoint.listener);
            }
        }
    }
    return dontWait ? RPC_S_OK : WaitListen();
}

RPC_STATUS ServerRuntime::StopListening() {
    if (!m_listening.load()) {
        return RPC_S_NOT_LISTENING;
    }
    // Only an atomic load and a write(2) are made, with no lock, so this can run in a signal
    // handler.
    std::uint64_t one = 1;
    ssize_t written = ::write(m_stopFd, &one, sizeof one);
    (void)written; // a full counter is still a pending stop
    return RPC_S_OK;
}

// Waiters run one at a time. A waiter queued behind another finds m_listening false or a new
// generation once the first has finished, and returns without waiting on a later period.
RPC_STATUS ServerRuntime::WaitListen() {
    std::uint64_t generation = 0;
    {
        std::lock_guard pool(m_poolMutex);
        generation = m_listenGeneration;
    }
    if (!m_listening) {
        return RPC_S_NOT_LISTENING;
    }
    std::lock_guard waiting(m_waitMutex);
    {
        std::lock_guard pool(m_poolMutex);
        if (generation != m_listenGeneration || !m_listening) {
            return RPC_S_OK; // another waiter saw this listening period end
        }
    }
    // This waits without a timeout on the stop event. BeginStopping then wakes the idle threads,
    // and the acceptors, which were handed the same descriptor, leave their accepts.
    WaitReady(m_stopFd, POLLIN, -1, -1);
    BeginStopping();
    std::unique_lock pool(m_poolMutex);
    m_poolChanged.wait(pool, [this] { return m_threads == 0 && m_acceptors == 0; });
    // Connections still queued are destroyed unserved, closing them, and the per-peer counts start
    // empty at the next Listen.
    m_queue.clear();
    m_peerConnections.clear();
    pool.unlock();
    {
        // No acceptor uses the listeners any more.
        std::lock_guard registration(m_registrationMutex);
        for (Endpoint& endpoint : m_endpoints) {
            // Closing the listeners lets clients learn at once that nothing serves;
            // ReopenEndpoints opens them again later.
            endpoint.listener.reset();
        }
    }
    // Cleared last, so until the teardown ends Listen reports RPC_S_ALREADY_LISTENING and
    // StopListening still succeeds.
    m_listening = false;
    return RPC_S_OK;
}

// Called with the registration lock held. Fails only when no endpoint can be opened.
RPC_STATUS ServerRuntime::ReopenEndpoints() {
    // A failure is reported only when no endpoint is open. If the first of two endpoints fails and
    // the second opens, the result is RPC_S_OK and the first stays closed.
    RPC_STATUS firstFailure = RPC_S_OK;
    bool anyOpen = false;
    for (Endpoint& endpoint : m_endpoints) {
        if (!endpoint.listener) {
            std::shared_ptr<Transport> transport;
            RPC_STATUS status = FindTransport(endpoint.protseq, transport);
            if (status == RPC_S_OK) {
                status = transport->Listen(endpoint.name, endpoint.listener);
            }
            if (status != RPC_S_OK && firstFailure == RPC_S_OK) {
                firstFailure = status;
            }
        }
        anyOpen = anyOpen || endpoint.listener != nullptr;
    }
    return anyOpen ? RPC_S_OK : firstFailure;
}

void ServerRuntime::BeginStopping() {
    std::lock_guard pool(m_poolMutex);
    m_stopping = true;
    m_poolChanged.notify_all();
}

void ServerRuntime::StartAcceptor(Listener& listener) {
    {
        std::lock_guard pool(m_poolMutex);
        // The count rises before the thread exists, so WaitListen cannot see zero acceptors while
        // one is still starting. The listener reference stays valid because listeners are reset
        // only after this count is back to zero.
        ++m_acceptors;
    }
    std::thread([this, &listener] { AcceptLoop(listener); }).detach();
}

void ServerRuntime::AcceptLoop(Listener& listener) {
    for (;;) {
        std::unique_ptr<Connection> connection;
        // Errors other than RPC_S_NOT_LISTENING, such as running out of descriptors, are retried
        // after a short pause.
        RPC_STATUS status = listener.Accept(m_stopFd, connection);
        if (status == RPC_S_OK) {
            std::string peer = connection->PeerAddress();
            Enqueue({std::move(connection), listener.SecondaryAddress(), std::move(peer)});
        } else if (status == RPC_S_NOT_LISTENING) {
            break;
        } else {
            Sleep(kAcceptRetryMs);
        }
    }
    // Any acceptor that ends sets stopping for the whole pool, so the connection threads leave
    // too.
    BeginStopping();
    std::lock_guard pool(m_poolMutex);
    --m_acceptors;
    m_poolChanged.notify_all();
}

void ServerRuntime::Enqueue(PendingConnection pending) {
    std::lock_guard pool(m_poolMutex);
    // The connection is destroyed here, so it is closed unserved.
    if (m_stopping) {
        return;
    }
    // Closing a connection that is not served tells its client at once.
    if (!pending.peer.empty() && m_peerConnections[pending.peer] >= Limits().connectionsPerPeer) {
        ForgetPeer(pending.peer);
        return;
    }
    // When the queue already holds as many connections as there are idle threads, one more thread
    // is started; for example, 2 idle threads and 2 queued connections start a third.
    if (m_queue.size() >= m_idle) {
        if (m_threads >= kMaxConnectionThreads) {
            ForgetPeer(pending.peer);
            return;
        }
        StartWorker();
    }
    if (!pending.peer.empty()) {
        // The count drops only after a connection thread has finished serving this connection.
        ++m_peerConnections[pending.peer];
    }
    m_queue.push_back(std::move(pending));
    m_poolChanged.notify_all();
}

// Only entries with no connection left are erased; callers hold m_poolMutex.
void ServerRuntime::ForgetPeer(const std::string& peer) {
    auto found = m_peerConnections.find(peer);
    if (found != m_peerConnections.end() && found->second == 0) {
        m_peerConnections.erase(found);
    }
}

void ServerRuntime::StartWorker() {
    // m_threads is a plain counter, so every caller holds m_poolMutex, as Listen and Enqueue do.
    ++m_threads;
    std::thread([this] { WorkerLoop(); }).detach();
}

void ServerRuntime::WorkerLoop() {
    std::unique_lock pool(m_poolMutex);
    for (;;) {
        ++m_idle;
        // A connection still queued when stopping begins is still taken; the thread leaves only
        // when the queue is empty.
        m_poolChanged.wait(pool, [this] { return !m_queue.empty() || m_stopping; });
        --m_idle;
        if (m_queue.empty()) {
            break; // stopping
        }
        PendingConnection pending = std::move(m_queue.front());
        m_queue.pop_front();
        // The lock is released while serving, so other threads and the acceptors can proceed
        // during a long connection.
        pool.unlock();
        ServeConnection(*this, *pending.connection, pending.secondaryAddress);
        pending.connection.reset();
        // Once no call is arriving any more, what the bodies and buffers of the connections that
        // ended took goes back to the system.
        if (m_releasedSinceTrim.load() > 0 && m_unfinishedCallBytes.load() == 0) {
            ReturnFreedMemory();
        }
        pool.lock();
        if (!pending.peer.empty()) {
            --m_peerConnections[pending.peer];
            ForgetPeer(pending.peer);
        }
        // With a minimum of 2, a thread that finds 2 idle threads exits; with 1 idle thread, it
        // goes back to waiting.
        if (m_idle >= m_minimumThreads) {
            break; // enough threads are ready without this one
        }
    }
    --m_threads;
    // This wakes WaitListen, which waits for both the thread and acceptor counts to be zero.
    m_poolChanged.notify_all();
}

} // namespace rpc

RPC_STATUS RpcServerUseProtseqW(RPC_WSTR Protseq, unsigned int, void*) {
    if (Protseq == nullptr) {
        return RPC_S_INVALID_RPC_PROTSEQ;
    }
    return rpc::ServerRuntime::Instance().UseProtseq(Protseq, u"");
}

RPC_STATUS RpcServerUseProtseqEpW(RPC_WSTR Protseq, unsigned int, RPC_WSTR Endpoint, void*) {
    if (Protseq == nullptr) {
        return RPC_S_INVALID_RPC_PROTSEQ;
    }
    // A null or empty endpoint is refused before the transport sees it.
    if (Endpoint == nullptr || *Endpoint == 0) {
        return RPC_S_INVALID_ENDPOINT_FORMAT;
    }
    return rpc::ServerRuntime::Instance().UseProtseq(Protseq, Endpoint);
}

RPC_STATUS RpcServerInqBindings(RPC_BINDING_VECTOR** BindingVector) {
    return rpc::ServerRuntime::Instance().InquireBindings(BindingVector);
}

RPC_STATUS RpcBindingVectorFree(RPC_BINDING_VECTOR** BindingVector) {
    if (BindingVector == nullptr || *BindingVector == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    RPC_BINDING_VECTOR* vector = *BindingVector;
    // Each handle is freed, then the block InquireBindings allocated, and the caller's pointer is
    // cleared.
    for (ULONG i = 0; i < vector->Count; ++i) {
        RpcBindingFree(&vector->BindingH[i]);
    }
    ::operator delete(vector);
    *BindingVector = nullptr;
    return RPC_S_OK;
}

RPC_STATUS RpcServerRegisterIf(RPC_IF_HANDLE IfSpec, UUID* MgrTypeUuid, RPC_MGR_EPV* MgrEpv) {
    if (MgrTypeUuid != nullptr || MgrEpv != nullptr) {
        return RPC_S_UNKNOWN_MGR_TYPE; // only the interface's default entry points exist
    }
    return rpc::ServerRuntime::Instance().RegisterInterface(static_cast<const RPC_SERVER_INTERFACE*>(IfSpec));
}

RPC_STATUS RpcServerUnregisterIf(RPC_IF_HANDLE IfSpec, UUID*, unsigned int) {
    return rpc::ServerRuntime::Instance().UnregisterInterface(
        static_cast<const RPC_SERVER_INTERFACE*>(IfSpec));
}

// The principal name, key retrieval function and its argument are ignored; only the service is
// checked.
RPC_STATUS RpcServerRegisterAuthInfoW(RPC_WSTR, ULONG AuthnSvc, RPC_AUTH_KEY_RETRIEVAL_FN, void*) {
    return rpc::ServerRuntime::Instance().RegisterAuthInfo(AuthnSvc);
}

RPC_STATUS RpcServerListen(unsigned int MinimumCallThreads, unsigned int MaxCalls, unsigned int DontWait) {
    return rpc::ServerRuntime::Instance().Listen(MinimumCallThreads, MaxCalls, DontWait != 0);
}

RPC_STATUS RpcMgmtStopServerListening(RPC_BINDING_HANDLE Binding) {
    // Only the null binding, meaning this process's own server, can be stopped.
    if (Binding != nullptr) {
        return RPC_S_CANNOT_SUPPORT; // stopping another process's server is not offered
    }
    return rpc::ServerRuntime::Instance().StopListening();
}

RPC_STATUS RpcMgmtWaitServerListen() {
    return rpc::ServerRuntime::Instance().WaitListen();
}
