// Calls through the runtime in one process: bodies both ways, faults as statuses, callbacks,
// many callers at once, the concurrency limit, and stopping with calls in flight.
#include "platform/files/UniqueFd.h"
#include "platform/rpc/Rpc.h"
#include "platform/text/Utf16.h"
#include "platform/win32/WinError.h"
#include "tests/rpc/support/ServerFixture.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using rpctest::ClientBinding;
using namespace rpctest;

// Sent to Echo and requested from Fill, so one size covers a large body in each direction; the
// callback test below reuses it for the same reason.
constexpr std::size_t kRecordBytes = 41240; // a 20,620-character record buffer

// An empty subclass: the tests get their running server and ServerBinding from ServerFixture and
// are grouped under the name RpcCall.
class RpcCall : public ServerFixture {};

TEST_F(RpcCall, FullSizeBodiesTravelBothWaysOverTcpAndLocal) {
    // The same checks run once per protocol sequence; SCOPED_TRACE names which one a failure came
    // from.
    for (std::u16string_view protseq : {u"ncacn_ip_tcp", u"ncalrpc"}) {
        SCOPED_TRACE(std::string(protseq.begin(), protseq.end()));
        ClientBinding binding(ServerBinding(protseq));
        ASSERT_EQ(binding.Status(), RPC_S_OK);
        // Seeded with three bytes so that the empty check after Ping shows the call replaces the
        // reply rather than leaving old content in it.
        rpc::Bytes reply = {1, 2, 3};
        ASSERT_EQ(binding.Call(Ping, {}, reply), RPC_S_OK);
        EXPECT_TRUE(reply.empty());

        rpc::Bytes record = Pattern(kRecordBytes);
        ASSERT_EQ(binding.Call(Echo, record, reply), RPC_S_OK);
        EXPECT_EQ(reply, record);
        // Fill takes only a 4-byte count, so the server produces these 41240 bytes itself;
        // matching them against Pattern checks a large body coming back without one going out.
        ASSERT_EQ(binding.Call(Fill, U32(kRecordBytes), reply), RPC_S_OK);
        EXPECT_EQ(reply, record);
    }
}

TEST_F(RpcCall, ServerFailuresComeBackAsTheCallsStatus) {
    ClientBinding binding(ServerBinding(u"ncacn_ip_tcp"));
    struct Case {
        const char* name;
        std::uint32_t opnum;
        rpc::Bytes request;
        RPC_STATUS expected;
    };
    // Raise turns the number in its request into the call's status, so 1234 comes back as 1234 and
    // a Win32 code as itself. kProcedureCount is used as the first number past the procedures the
    // interface has.
    const Case cases[] = {
        {"procedure out of range", kProcedureCount, {}, RPC_S_PROCNUM_OUT_OF_RANGE},
        {"routine throws", Throw, {}, RPC_S_INTERNAL_ERROR},
        {"routine raises a status", Raise, U32(1234), 1234},
        {"routine raises access denied", Raise, U32(ERROR_ACCESS_DENIED), ERROR_ACCESS_DENIED},
    };
    // All cases share one binding. The Ping after each fault proves that the connection still
    // carries calls.
    for (const Case& c : cases) {
        rpc::Bytes reply;
        EXPECT_EQ(binding.Call(c.opnum, c.request, reply), c.expected) << c.name;
        // A fault ends the call, not the association.
        EXPECT_EQ(binding.Call(Ping, {}, reply), RPC_S_OK) << c.name;
    }
}

TEST_F(RpcCall, InterfacesAreNegotiatedPerBinding) {
    ClientBinding binding(ServerBinding(u"ncacn_ip_tcp"));
    RPC_CLIENT_INTERFACE unknown = TestClientInterface();
    // Flipping the lowest bit of Data1 gives an interface identity that differs from the
    // registered one in a single bit, and that is enough for a refusal.
    unknown.InterfaceId.SyntaxGUID.Data1 ^= 1;
    RPC_CLIENT_INTERFACE newerMinor = TestClientInterface();
    // This copy differs from the registered interface only in its minor version, and it is refused
    // all the same.
    newerMinor.InterfaceId.SyntaxVersion.MinorVersion = 1;
    rpc::Bytes reply;
    EXPECT_EQ(binding.Call(Ping, {}, reply, unknown), RPC_S_UNKNOWN_IF);
    EXPECT_EQ(binding.Call(Ping, {}, reply, newerMinor), RPC_S_UNKNOWN_IF);
    EXPECT_EQ(binding.Call(Ping, {}, reply), RPC_S_OK); // a further context on the same connection
}

// The client side of Relay: a mailbox of one message, empty for the first two fetches.
struct Mailbox {
    // Written by every callback; the test compares it with its own thread to show that callbacks
    // run on the thread that made the call.
    std::thread::id servedOn;
    rpc::Bytes message;
    int fetches = 0;

    // Post stores the request and answers with a zero status word. Any other opnum is a fetch,
    // which answers from the stored message.
    RPC_STATUS Serve(std::uint32_t opnum, rpc::ByteView request, rpc::Bytes& reply) {
        servedOn = std::this_thread::get_id();
        if (opnum == Post) {
            message.assign(request.begin(), request.end());
            reply = U32(0);
            return RPC_S_OK;
        }
        // The first two fetches succeed as calls but carry RPC_S_OUT_OF_RESOURCES in the body. The
        // server routine must ask again, so a full run makes three fetches.
        if (++fetches <= 2) {
            reply = U32(RPC_S_OUT_OF_RESOURCES);
            return RPC_S_OK;
        }
        reply = U32(0);
        // The third fetch answers with status word 0 and then the message reversed. The test
        // expects Relay's reply to be exactly those reversed bytes.
        reply.insert(reply.end(), message.rbegin(), message.rend());
        return RPC_S_OK;
    }
};

TEST_F(RpcCall, ServerRoutinePostsThenFetchesThroughCallbacksOnTheCallingThread) {
    Mailbox mailbox;
    RPC_CLIENT_INTERFACE withCallbacks =
        TestClientInterface([&mailbox](std::uint32_t opnum, rpc::ByteView request, rpc::Bytes& reply) {
            return mailbox.Serve(opnum, request, reply);
        });
    ClientBinding binding(ServerBinding(u"ncacn_ip_tcp"));
    rpc::Bytes message = Pattern(kRecordBytes); // large enough to be fragmented both ways
    rpc::Bytes reply;
    ASSERT_EQ(binding.Call(Relay, message, reply, withCallbacks), RPC_S_OK);
    EXPECT_EQ(mailbox.message, message);
    // Three fetches are the two "not yet" answers plus the one that delivered.
    EXPECT_EQ(mailbox.fetches, 3);
    EXPECT_EQ(reply, rpc::Bytes(message.rbegin(), message.rend()));
    EXPECT_EQ(mailbox.servedOn, std::this_thread::get_id());

    // A client without callbacks refuses them; the server routine sees the refusal as status.
    EXPECT_EQ(binding.Call(Relay, message, reply), RPC_S_PROCNUM_OUT_OF_RANGE);
    // Called when no server call is active on this thread, the callback entry point reports that
    // fact instead of sending anything.
    EXPECT_EQ(NdrServerCallback(Post, {}, reply), RPC_S_NO_CALL_ACTIVE);
}

TEST_F(RpcCall, ManyThreadsCallAtOnceOnOwnAndSharedBindings) {
    constexpr int kThreads = 48;
    constexpr int kCallsEach = 20;
    ClientBinding shared(ServerBinding(u"ncacn_ip_tcp"));
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    // Of the 48 threads, t = 0, 3, …, 45 (16 of them) use the shared TCP binding. The rest make
    // their own binding: even t (4, 8, …) over ncalrpc, odd t (1, 5, …) over TCP.
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Every third thread shares one binding; calls on it are made one at a time.
            std::optional<ClientBinding> own;
            if (t % 3 != 0) {
                own.emplace(ServerBinding(t % 2 == 0 ? u"ncalrpc" : u"ncacn_ip_tcp"));
            }
            ClientBinding& binding = own ? *own : shared;
            for (int i = 0; i < kCallsEach; ++i) {
                // Sizes run from 0 bytes (t = 0, i = 0) to 47 * 97 + 19 * 13 = 4806 bytes, so
                // replies of one thread that land at another would usually fail the comparison.
                rpc::Bytes request = Pattern(static_cast<std::size_t>(t * 97 + i * 13));
                rpc::Bytes reply;
                if (binding.Call(Echo, request, reply) != RPC_S_OK || reply != request) {
                    // Atomic because every thread may increment it. It is read only after all
                    // threads have been joined.
                    ++failures;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, 0);
}

// Holds Block calls until released; counts the calls that entered and that finished.
struct Gate {
    // Guards every field below; the condition variable is waited on only with this mutex held.
    std::mutex mutex;
    std::condition_variable changed;
    int entered = 0;
    int finished = 0;
    bool open = false;

    // Signals each arrival so that WaitEntered can see it, then blocks until Open. The predicate
    // form handles spurious wakeups and also an Open that came before the wait.
    void Hold() {
        std::unique_lock lock(mutex);
        ++entered;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
        ++finished;
    }
    void WaitEntered(int count) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return entered >= count; });
    }
    // The gate never closes again, so every held call and every later Hold pass straight through.
    void Open() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

TEST_F(RpcCall, CallsBeyondTheMaximumAreRefusedAsBusy) {
    // The fixture's listener is stopped and fully waited out so that listening can restart with a
    // maximum of one concurrent call.
    RpcMgmtStopServerListening(nullptr);
    RpcMgmtWaitServerListen();
    // Arguments are minimum call threads 1, maximum calls 1, and DontWait TRUE, so the call
    // returns at once while the server listens.
    ASSERT_EQ(RpcServerListen(1, 1, TRUE), RPC_S_OK);
    Gate gate;
    SetBlockHandler([&gate] { gate.Hold(); });
    // -1 marks a call that never returned. The held thread writes it and the main thread reads it
    // only after join.
    RPC_STATUS heldStatus = -1;
    std::thread held([&] {
        ClientBinding binding(ServerBinding(u"ncacn_ip_tcp"));
        rpc::Bytes reply;
        heldStatus = binding.Call(Block, {}, reply);
    });
    // Waits until the Block call is inside the server routine, so the single call slot is
    // certainly taken before the second client calls.
    gate.WaitEntered(1);
    ClientBinding other(ServerBinding(u"ncacn_ip_tcp"));
    rpc::Bytes reply;
    EXPECT_EQ(other.Call(Ping, {}, reply), RPC_S_SERVER_TOO_BUSY);
    gate.Open();
    held.join();
    EXPECT_EQ(heldStatus, RPC_S_OK);
    // With the held call finished, its slot is free, and the same client that was refused is now
    // served.
    EXPECT_EQ(other.Call(Ping, {}, reply), RPC_S_OK);
}

// A call on a binding with RPC_C_OPT_CALL_TIMEOUT gives up on a server routine that holds it and
// on a peer that never answers its bind; the binding then works again, and a bad option is
// refused.
TEST_F(RpcCall, CallTimeoutEndsTheWaitForAnAnswer) {
    Gate gate;
    SetBlockHandler([&gate] { gate.Hold(); });
    // Bound to loopback with port 0, so the system picks a free port; getsockname then reads that
    // port back for the string binding.
    const platform::UniqueFd silentSocket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int silent = silentSocket.Get();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silent, 4), 0); // connections are accepted by the system, never read
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
    std::u16string silentBinding =
        u"ncacn_ip_tcp:127.0.0.1[" + platform::ToUtf16(std::to_string(ntohs(address.sin_port))) + u"]";

    struct Case {
        const char* name;
        std::u16string binding;
        TestProcedure procedure;
    };
    for (const Case& test : {Case{"routine holds the call", ServerBinding(u"ncacn_ip_tcp"), Block},
                             Case{"peer never answers", silentBinding, Ping}}) {
        SCOPED_TRACE(test.name);
        ClientBinding binding(test.binding);
        // Both cases use a 200 ms call timeout. The 30-second bound below only catches a call that
        // hangs; it is not a precise timing measurement.
        ASSERT_EQ(RpcBindingSetOption(binding.Handle(), RPC_C_OPT_CALL_TIMEOUT, 200), RPC_S_OK);
        rpc::Bytes reply;
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(binding.Call(test.procedure, {}, reply), RPC_S_CALL_CANCELLED);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    }
    // Releases the Block call that the first case left held in the server, so the server routine
    // returns before the fresh binding is tried.
    gate.Open();
    ClientBinding again(ServerBinding(u"ncacn_ip_tcp"));
    ASSERT_EQ(RpcBindingSetOption(again.Handle(), RPC_C_OPT_CALL_TIMEOUT, 200), RPC_S_OK);
    rpc::Bytes reply;
    EXPECT_EQ(again.Call(Ping, {}, reply), RPC_S_OK);
    // An option number the runtime does not know is refused as a parameter error, while a null
    // handle is refused as a bad binding.
    EXPECT_EQ(RpcBindingSetOption(again.Handle(), 9999, 1), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RpcBindingSetOption(nullptr, RPC_C_OPT_CALL_TIMEOUT, 1), RPC_S_INVALID_BINDING);
}

// Installed as the SIGUSR1 handler below, so the stop request is made from signal context.
void StopFromSignal(int) {
    RpcMgmtStopServerListening(nullptr);
}

TEST_F(RpcCall, StopFromASignalLetsCallsInFlightFinishBeforeTheWaitReturns) {
    constexpr int kCalls = 4;
    Gate gate;
    SetBlockHandler([&gate] { gate.Hold(); });
    // One slot per caller, each written only by its own thread and read after every join; -1 marks
    // a call that never returned.
    std::vector<RPC_STATUS> statuses(kCalls, -1);
    std::vector<std::thread> callers;
    for (int i = 0; i < kCalls; ++i) {
        callers.emplace_back([&statuses, i] {
            ClientBinding binding(ServerBinding(i % 2 == 0 ? u"ncacn_ip_tcp" : u"ncalrpc"));
            rpc::Bytes reply;
            statuses[static_cast<std::size_t>(i)] = binding.Call(Block, {}, reply);
        });
    }
    // Stopping must begin while all four calls are held in the server, not before any of them has
    // arrived.
    gate.WaitEntered(kCalls);

    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = StopFromSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, &previous);
    // std::raise runs the handler on this thread before it returns, so the stop request has been
    // made by the next line, which puts the previous handler back.
    std::raise(SIGUSR1);
    sigaction(SIGUSR1, &previous, nullptr);

    // Records how many held calls had finished at the instant the wait returned. It is read under
    // the gate's mutex so that the count and the moment match.
    std::atomic<int> finishedWhenWaitReturned{-1};
    std::thread waiter([&] {
        EXPECT_EQ(RpcMgmtWaitServerListen(), RPC_S_OK);
        std::lock_guard lock(gate.mutex);
        finishedWhenWaitReturned = gate.finished;
    });
    Sleep(5000); // give the waiter time to block before the calls are let go
    gate.Open();
    waiter.join();
    for (std::thread& caller : callers) {
        caller.join();
    }
    // All four calls finished before RpcMgmtWaitServerListen returned, so the wait covers calls in
    // flight and not only the listener.
    EXPECT_EQ(finishedWhenWaitReturned, kCalls);
    for (RPC_STATUS status : statuses) {
        EXPECT_EQ(status, RPC_S_OK);
    }
    // A second stop on a server that already stopped is reported as not listening.
    EXPECT_EQ(RpcMgmtStopServerListening(nullptr), RPC_S_NOT_LISTENING);
    // A server that does not listen is not there for its callers.
    for (std::u16string_view protseq : {u"ncacn_ip_tcp", u"ncalrpc"}) {
        ClientBinding late(ServerBinding(protseq));
        rpc::Bytes reply;
        EXPECT_EQ(late.Call(Ping, {}, reply), RPC_S_SERVER_UNAVAILABLE);
    }
    // Listening again serves on the same endpoints.
    ASSERT_EQ(RpcServerListen(1, 10, TRUE), RPC_S_OK);
    ClientBinding binding(ServerBinding(u"ncacn_ip_tcp"));
    rpc::Bytes reply;
    EXPECT_EQ(binding.Call(Ping, {}, reply), RPC_S_OK);
}

} // namespace
