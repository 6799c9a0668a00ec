// ntnode LAB COMPUTER: one simulated Windows NT computer of a lab. It reads the lab's name
// directory and the computer's profile, prepares or reopens the computer's state, serves the
// computer's families on its host and TCP port, and on SIGTERM (or SIGINT) stops what it
// started and exits. A bad lab file or state file: one message naming it, exit code 2, nothing
// served. A host or port it cannot listen on: one message saying why, exit code 1.
#include "ntsim/lab/LabDefinition.h"
#include "ntsim/node/core/Node.h"
#include "ntsim/node/core/NodeFamilies.h"
#include "ntsim/node/core/NodeServer.h"
#include "ntsim/node/core/ProcessBook.h"
#include "platform/lab/LabEnvironment.h"
#include "platform/lab/LabFileError.h"
#include "platform/win32/WinError.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

namespace lab = ntsim::lab;
namespace node = ntsim::node;

constexpr int kBadInput = 2;

// Program time the processes a previous ntnode of the computer left behind have to end.
constexpr DWORD kLeftoverGrace = 3000;

int Usage() {
    std::fprintf(stderr, "usage: ntnode LAB-FOLDER COMPUTER\n");
    return kBadInput;
}

// SIGTERM and SIGINT are taken by one thread that asks the server to stop, so that no handler
// runs in the middle of the server's own work.
void StopOnSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals] {
        int received = 0;
        sigwait(&signals, &received);
        node::NodeServer::RequestStop();
    }).detach();
}

// Why the server could not listen, in a user's words.
std::string ListenFailure(const platform::lab::ComputerDef& computer, RPC_STATUS status) {
    std::string where = "port " + std::to_string(computer.port) + " on " + computer.host;
    switch (status) {
    case RPC_S_DUPLICATE_ENDPOINT:
        return computer.name + ": " + where + " is in use by another program";
    case RPC_S_INVALID_NET_ADDR:
        return computer.name + ": cannot listen on " + computer.host +
               ": not an address of this machine (network.toml, its host)";
    default:
        return computer.name + ": cannot serve on " + where + " (RPC status " + std::to_string(status) + ")";
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return Usage();
    }
    lab::LabLayout layout{std::filesystem::path(argv[1])};
    std::string computerName = argv[2];
    std::unique_ptr<node::Node> computer;
    std::unique_ptr<node::NodeServer> server;
    try {
        platform::lab::LabNetwork network = platform::lab::LoadLabNetwork(layout.NetworkFile());
        const platform::lab::ComputerDef* def = network.FindComputer(computerName);
        if (def == nullptr) {
            std::fprintf(stderr, "ntnode: %s names no computer %s\n", layout.NetworkFile().c_str(), argv[2]);
            return kBadInput;
        }
        computerName = def->name;
        lab::MachineProfile profile = lab::LoadComputerProfile(layout, network, *def);
        std::optional<node::ProcessRecord> running = [&]() -> std::optional<node::ProcessRecord> {
            std::optional<node::ProcessRecord> record =
                node::ReadProcessRecord(layout.NodePidFile(computerName));
            return record && node::IsRunning(*record) && record->pid != ::getpid() ? record : std::nullopt;
        }();
        if (running) {
            std::fprintf(stderr, "ntnode: %s already runs (process %d)\n", computerName.c_str(),
                         static_cast<int>(running->pid));
            return 1;
        }
        computer = std::make_unique<node::Node>(layout, std::move(network), computerName, std::move(profile));
        computer->SetLogSink([](std::string_view message) {
            std::fprintf(stderr, "ntnode: %.*s\n", static_cast<int>(message.size()), message.data());
        });
        server = std::make_unique<node::NodeServer>(*computer);
        node::AddNodeFamilies(*server); // reads the saved state: a bad state file throws
    } catch (const platform::lab::LabFileError& error) {
        std::fprintf(stderr, "ntnode: %s\n", error.what());
        return kBadInput;
    }

    StopOnSignals();
    const platform::lab::ComputerDef& def = computer->Computer();
    // The computer listens on its own host; its processes inherit it for their servers too.
    ::setenv(platform::lab::kListenAddressVariable, def.host.c_str(), 1);
    // The pid file is written once the port is bound: ntlab start waits for it, so that it never
    // takes another program on the port for this computer.
    bool recorded = false;
    RPC_STATUS status = server->Serve([&] {
        // The port is this computer's now, so no other ntnode of it runs: what a killed one left
        // running (a service's process) goes, so that no service runs twice.
        computer->Processes().StopAll(kLeftoverGrace, layout.Folder());
        std::optional<node::ProcessRecord> self = node::DescribeProcess(::getpid(), "ntnode " + computerName);
        recorded = self && node::WriteProcessRecord(layout.NodePidFile(computerName), *self);
        if (!recorded) {
            std::fprintf(stderr, "ntnode: cannot write %s\n", layout.NodePidFile(computerName).c_str());
            node::NodeServer::RequestStop();
            return;
        }
        std::printf("ntnode: %s serves on %s:%u\n", computerName.c_str(), def.host.c_str(),
                    static_cast<unsigned>(def.port));
        std::fflush(stdout);
    });
    if (recorded) {
        std::error_code ignored;
        std::filesystem::remove(layout.NodePidFile(computerName), ignored);
    }
    if (status != 0) {
        std::fprintf(stderr, "ntnode: %s\n", ListenFailure(def, status).c_str());
        return 1;
    }
    if (!recorded) {
        return 1;
    }
    std::printf("ntnode: %s stopped\n", computerName.c_str());
    return 0;
}
