// Hostile callers against a lab computer's ntnode and against the agent, while an ordinary
// client keeps calling: for each pattern the ordinary client's success rate and latency, and
// the server's resident memory before the pattern, at its peak during it, and after it.
//
// Patterns (each held for SECONDS, from the loopback address 127.0.0.2; the ordinary client
// calls from 127.0.0.1):
//   idle connections      CONNECTIONS connections that send nothing, reopened when closed
//   unfinished requests   128 connections that bind and send up to 16 MiB of a call that never
//                         ends, reconnecting when refused
//   challenge flood       (ntnode) 4 callers asking for logon challenges as fast as they can
// The ordinary client of ntnode asks for a challenge, waits 50 ms and answers it as the lab's
// Administrator in a node-control Ping; that of the agent calls NodeAgent Ping over a new
// connection each time. Loopback only; everything is bounded in time and in count.
//
//   bench_hostile_callers [SECONDS] [CONNECTIONS]   (1 to 60, default 5; 1 to 2000, default 300)
#include "agent/include/NodeAgent.h"
#include "agent/include/NodeAgentClient.h"
#include "bench/BenchCommandLine.h"
#include "bench/BenchLab.h"
#include "console/deploy/AgentDeployment.h"
#include "ntsim/lab/LabLayout.h"
#include "ntsim/node/control/NodeControlClient.h"
#include "platform/files/UniqueFd.h"
#include "platform/lab/ControlWire.h"
#include "platform/lab/NodeConnection.h"
#include "platform/logon/LogonWire.h"
#include "platform/rpc/EndpointMapClient.h"
#include "platform/rpc/PduBind.h"
#include "platform/rpc/PduCall.h"
#include "platform/rpc/Rpc.h"
#include "platform/text/Utf16.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kHostilePeer = "127.0.0.2";
constexpr int kUnfinishedConnections = 128;
constexpr int kSenderThreads = 4; // each sends on its share of the connections in turn
constexpr std::size_t kUnfinishedBytesEach = 16 * 1024 * 1024;
constexpr std::size_t kFragmentStub = 4096;
constexpr int kFloodCallers = 4;
constexpr auto kPauseBeforeAnswer = std::chrono::milliseconds(50);
constexpr auto kSettle = std::chrono::seconds(2); // after a pattern, before "after" is read

// Resident memory of `pid` in MiB (0 when it cannot be read).
double ResidentMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0;
}

// A TCP connection to 127.0.0.1:`port` from the hostile peer address; invalid when refused.
platform::UniqueFd HostileConnection(std::uint16_t port) {
    platform::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, kHostilePeer, &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd.Get(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd.Get(), reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        return {};
    }
    return fd;
}

// Whether the server has closed `fd` or sent something (after the bind: a refusal).
bool ClosedByServer(int fd) {
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, 0) == 1;
}

bool SendAll(int fd, rpc::ByteView bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t sent = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(sent);
    }
    return true;
}

// Reads and drops one PDU the server sends (waiting at most 5 s); false when none came whole.
bool SkipPdu(int fd) {
    std::uint8_t header[rpc::pdu::kCommonHeaderSize];
    auto readExact = [fd](std::uint8_t* buffer, std::size_t size) {
        std::size_t done = 0;
        while (done < size) {
            pollfd readable{fd, POLLIN, 0};
            if (::poll(&readable, 1, 5000) != 1) {
                return false;
            }
            ssize_t got = ::recv(fd, buffer + done, size - done, 0);
            if (got <= 0) {
                return false;
            }
            done += static_cast<std::size_t>(got);
        }
        return true;
    };
    if (!readExact(header, sizeof header)) {
        return false;
    }
    std::size_t length = static_cast<std::size_t>(header[8] | header[9] << 8);
    std::vector<std::uint8_t> rest(length > sizeof header ? length - sizeof header : 0);
    return readExact(rest.data(), rest.size());
}

// Holds `count` connections that send nothing until `stop`, reopening those the server closes.
void HoldIdleConnections(std::uint16_t port, int count, const std::atomic<bool>& stop) {
    std::vector<platform::UniqueFd> held(static_cast<std::size_t>(count));
    while (!stop) {
        for (platform::UniqueFd& fd : held) {
            if (!fd.Valid() || ClosedByServer(fd.Get())) {
                fd = HostileConnection(port);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

struct UnfinishedFigures {
    std::atomic<long long> bytesSent{0};
    std::atomic<long> connectionsClosed{0}; // by the server, refusing the call
};

// Binds to `interfaceId` and sends fragments of a call that never ends, up to
// kUnfinishedBytesEach, on `count` connections in turn; a refused connection is reopened.
void SendUnfinishedRequests(std::uint16_t port, const RPC_SYNTAX_IDENTIFIER& interfaceId, int count,
                            const std::atomic<bool>& stop, UnfinishedFigures& figures) {
    rpc::pdu::BindPdu bind;
    bind.callId = 1;
    bind.maxXmitFrag = 5840;
    bind.maxRecvFrag = 5840;
    bind.contexts.push_back({0, interfaceId, {NdrTransferSyntax}});
    const rpc::Bytes bindPdu = rpc::pdu::EncodeBind(bind);
    const rpc::Bytes stub(kFragmentStub, 0x5a);
    auto fragment = [&stub](bool first) {
        rpc::pdu::RequestPdu request;
        request.callId = 2;
        request.flags = first ? rpc::pdu::PFC_FIRST_FRAG : 0;
        request.allocHint = kUnfinishedBytesEach;
        request.stub = stub;
        return rpc::pdu::EncodeRequest(request);
    };
    const rpc::Bytes firstFragment = fragment(true);
    const rpc::Bytes nextFragment = fragment(false);
    struct Caller {
        platform::UniqueFd fd;
        std::size_t sent = 0;
    };
    std::vector<Caller> callers(static_cast<std::size_t>(count));
    while (!stop) {
        for (Caller& caller : callers) {
            if (stop) {
                break;
            }
            if (caller.fd.Valid() && caller.sent > 0 && ClosedByServer(caller.fd.Get())) {
                ++figures.connectionsClosed;
                caller = {};
            }
            if (!caller.fd.Valid()) {
                caller.fd = HostileConnection(port);
                if (!caller.fd.Valid() || !SendAll(caller.fd.Get(), bindPdu) || !SkipPdu(caller.fd.Get())) {
                    caller = {};
                    continue;
                }
            }
            // A fragment goes only where there is room for it at once, so that a connection the
            // server does not read holds up neither the others nor the end of the pattern.
            pollfd writable{caller.fd.Get(), POLLOUT, 0};
            if (caller.sent < kUnfinishedBytesEach && ::poll(&writable, 1, 0) == 1 &&
                SendAll(caller.fd.Get(), caller.sent == 0 ? firstFragment : nextFragment)) {
                caller.sent += kFragmentStub;
                figures.bytesSent += static_cast<long long>(kFragmentStub);
            }
        }
    }
}

// Asks for logon challenges over one binding as fast as it can until `stop`; how many it got.
long FloodChallenges(const std::atomic<bool>& stop) {
    platform::lab::NodeConnection connection;
    if (connection.Open(u"NODE1") != ERROR_SUCCESS) {
        return 0;
    }
    long issued = 0;
    while (!stop) {
        platform::logon::Challenge challenge;
        if (connection.FetchChallenge(challenge) == RPC_S_OK) {
            ++issued;
        }
    }
    return issued;
}

struct Outcome {
    long calls = 0;
    long succeeded = 0;
    std::vector<double> latenciesMs;
};

// Makes calls with `call` until `stop`; `call` returns false on failure.
Outcome CallUntil(const std::function<bool()>& call, const std::atomic<bool>& stop) {
    Outcome outcome;
    while (!stop) {
        const Clock::time_point start = Clock::now();
        bool succeeded = call();
        outcome.latenciesMs.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        ++outcome.calls;
        outcome.succeeded += succeeded ? 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return outcome;
}

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(fraction * values.size()))];
}

struct Target {
    const char* name;
    pid_t pid;
    std::uint16_t port;
    RPC_SYNTAX_IDENTIFIER interfaceId;
    std::function<bool()> ordinaryCall;
    bool servesLogon;
};

// Holds `pattern` against `target` for `seconds` while the ordinary client calls; prints a line.
void Run(const Target& target, const char* pattern, int seconds,
         const std::function<void(const std::atomic<bool>&)>& hostile) {
    const double before = ResidentMiB(target.pid);
    std::atomic<bool> stop{false};
    std::atomic<double> peak{before};
    std::thread attacker([&] { hostile(stop); });
    std::thread sampler([&] {
        while (!stop) {
            double now = ResidentMiB(target.pid);
            if (now > peak) {
                peak = now;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    Outcome outcome;
    std::thread ordinary([&] { outcome = CallUntil(target.ordinaryCall, stop); });
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    stop = true;
    attacker.join();
    sampler.join();
    ordinary.join();
    std::this_thread::sleep_for(kSettle);
    const double after = ResidentMiB(target.pid);
    std::printf("%-7s %-20s ordinary calls %4ld/%-4ld ok (%5.1f%%)  latency p50 %7.1f ms  p99 %7.1f ms  "
                "RSS before %6.1f MiB  peak %6.1f MiB  after %6.1f MiB\n",
                target.name, pattern, outcome.succeeded, outcome.calls,
                outcome.calls > 0
                    ? 100.0 * static_cast<double>(outcome.succeeded) / static_cast<double>(outcome.calls)
                    : 0.0,
                Percentile(outcome.latenciesMs, 0.5), Percentile(outcome.latenciesMs, 0.99), before,
                peak.load(), after);
    std::fflush(stdout);
}

void RunPatterns(const Target& target, int seconds, int connections) {
    Run(target, "none", seconds, [](const std::atomic<bool>& stop) {
        while (!stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    Run(target, "idle connections", seconds,
        [&](const std::atomic<bool>& stop) { HoldIdleConnections(target.port, connections, stop); });
    UnfinishedFigures unfinished;
    Run(target, "unfinished requests", seconds, [&](const std::atomic<bool>& stop) {
        std::vector<std::thread> senders;
        for (int i = 0; i < kSenderThreads; ++i) {
            senders.emplace_back([&] {
                SendUnfinishedRequests(target.port, target.interfaceId,
                                       kUnfinishedConnections / kSenderThreads, stop, unfinished);
            });
        }
        for (std::thread& sender : senders) {
            sender.join();
        }
    });
    std::printf("%-7s %-20s %.1f MiB of unfinished calls sent, %ld connections refused and closed\n",
                target.name, "", static_cast<double>(unfinished.bytesSent.load()) / (1024 * 1024),
                unfinished.connectionsClosed.load());
    if (target.servesLogon) {
        std::atomic<long> issued{0};
        Run(target, "challenge flood", seconds, [&](const std::atomic<bool>& stop) {
            std::vector<std::thread> callers;
            for (int i = 0; i < kFloodCallers; ++i) {
                callers.emplace_back([&] { issued += FloodChallenges(stop); });
            }
            for (std::thread& caller : callers) {
                caller.join();
            }
        });
        std::printf("%-7s %-20s %ld challenges issued to the flood (%.0f a second)\n", target.name, "",
                    issued.load(), static_cast<double>(issued.load()) / seconds);
    }
}

// The lab's Administrator (the workstation's account): a challenge, a pause, the answer in a
// node-control Ping.
bool PingNodeAfterAPause() {
    platform::lab::NodeConnection connection;
    if (connection.Open(u"NODE1") != ERROR_SUCCESS || connection.LimitCallTime(10000) != RPC_S_OK) {
        return false;
    }
    platform::controlwire::ControlRequest request;
    if (connection.Prove(request.proof) != RPC_S_OK) {
        return false;
    }
    std::this_thread::sleep_for(kPauseBeforeAnswer);
    platform::controlwire::PingReply reply;
    static const RPC_CLIENT_INTERFACE control =
        platform::lab::ClientInterface(platform::controlwire::kInterfaceId);
    return connection.Call(control, platform::controlwire::kPing, request, reply) == RPC_S_OK &&
           reply.status == ERROR_SUCCESS;
}

bool PingAgent(std::uint16_t port) {
    std::u16string text = u"ncacn_ip_tcp:127.0.0.1[" + platform::ToUtf16(std::to_string(port)) + u"]";
    RPC_BINDING_HANDLE binding = nullptr;
    if (RpcBindingFromStringBindingW(text.data(), &binding) != RPC_S_OK) {
        return false;
    }
    static_cast<void>(
        RpcBindingSetOption(binding, RPC_C_OPT_CALL_TIMEOUT, 10000)); // the call still bounds itself
    bool answered = nodeagent::Ping(binding) == RPC_S_OK;
    RpcBindingFree(&binding);
    return answered;
}

// The agent's TCP endpoint and process on NODE1, from NODE1's endpoint map.
bool FindAgent(std::uint16_t& port, pid_t& pid) {
    std::vector<rpc::epmap::Entry> entries;
    if (rpc::ListEndpoints(u"NODE1", entries) != RPC_S_OK) {
        return false;
    }
    for (const rpc::epmap::Entry& entry : entries) {
        if (entry.interfaceId.SyntaxGUID == nodeagent::kInterfaceId.SyntaxGUID &&
            entry.protseq == u"ncacn_ip_tcp") {
            port = static_cast<std::uint16_t>(std::stoi(platform::ToUtf8(entry.endpoint)));
            pid = static_cast<pid_t>(entry.processId);
            return true;
        }
    }
    return false;
}

const char kUsage[] =
    "Hostile callers (idle connections, unfinished requests, a flood of logon challenges) against\n"
    "NODE1 of a temporary lab and against the agent deployed there, while an ordinary client\n"
    "calls: its success rate and latency, and the server's resident memory before, at the peak\n"
    "of and after each pattern. Loopback only (the hostile callers use 127.0.0.2).\n\n"
    "usage: bench_hostile_callers [SECONDS] [CONNECTIONS]\n"
    "       (SECONDS a pattern is held: 1 to 60, default 5; idle CONNECTIONS: 1 to 2000, default 300)\n";

} // namespace

int main(int argc, char** argv) {
    if (std::optional<int> exitCode = bench::HelpOrRefusal(argc, argv, 2, kUsage)) {
        return *exitCode;
    }
    std::optional<int> seconds = argc > 1 ? bench::WholeNumber(argv[1], 1, 60) : 5;
    std::optional<int> connections = argc > 2 ? bench::WholeNumber(argv[2], 1, 2000) : 300;
    if (!seconds || !connections) {
        std::fprintf(stderr, "bench_hostile_callers: SECONDS is 1 to 60 and CONNECTIONS 1 to 2000\n%s",
                     kUsage);
        return bench::kBadCommandLine;
    }
    const bench::BenchLab lab("bench_hostile_callers"); // NODE1 runs

    platform::lab::LabNetwork network = platform::lab::LoadLabNetwork(lab.Folder() / "network.toml");
    const platform::lab::ComputerDef& node1 = *network.FindComputer("NODE1");
    platform::controlwire::PingReply ping;
    if (ntsim::node::PingNode(ntsim::lab::LabLayout(lab.Folder()), node1, ping) != RPC_S_OK) {
        std::fprintf(stderr, "bench_hostile_callers: NODE1 does not answer\n");
        return 1;
    }
    std::printf("%d s a pattern, %d idle connections, %d unfinished requests of up to %zu MiB\n", *seconds,
                *connections, kUnfinishedConnections, kUnfinishedBytesEach >> 20);
    Target ntnode{"ntnode",
                  static_cast<pid_t>(ping.processId),
                  node1.port,
                  platform::logon::kLogonInterfaceId,
                  PingNodeAfterAPause,
                  true};
    RunPatterns(ntnode, *seconds, *connections);

    LPCWSTR arguments[] = {u"1"};
    {
        // The deployment's progress lines are not the figures.
        std::fflush(stdout);
        platform::UniqueFd saved(::dup(1));
        platform::UniqueFd quiet(::open("/dev/null", O_WRONLY));
        ::dup2(quiet.Get(), 1);
        const DWORD installed = deploy::InstallAgent(u"NODE1", 1, arguments);
        std::fflush(stdout);
        ::dup2(saved.Get(), 1);
        if (installed != 0) {
            std::fprintf(stderr, "bench_hostile_callers: InstallAgent failed with %u\n",
                         static_cast<unsigned>(installed));
            return 1;
        }
    }
    std::uint16_t agentPort = 0;
    pid_t agentPid = 0;
    if (!FindAgent(agentPort, agentPid)) {
        std::fprintf(stderr, "bench_hostile_callers: the agent registered no TCP endpoint\n");
        return 1;
    }
    Target agent{
        "agent", agentPid, agentPort, nodeagent::kInterfaceId, [agentPort] { return PingAgent(agentPort); },
        false};
    RunPatterns(agent, *seconds, *connections);
    std::fflush(stdout);
    static_cast<void>(deploy::RemoveAgent(u"NODE1")); // the lab's stop ends it anyway
    return 0;
}
