// What a two-node procedure 9 with two shared disks costs beyond the waits its tests mandate,
// on a lab of its own at time scale 1: the two agents (NODE1 serving the reserve/release
// channel, NODE2 driving it) are called at the same time, as the console's node workers call
// them, with a mailbox of the console serving their callbacks. The mandated waits are node 2's
// bus reset before each disk's script, 6000 ms a disk; the relay's pauses (5000 ms a fetch that
// finds nothing yet) come on top when one agent posts its drives after the other's first fetch.
//
//   bench_shared_storage [ROUNDS]     (1 to 5, default 1)
#include "agent/include/NodeAgentBufferSizes.h"
#include "agent/include/NodeAgentClient.h"
#include "bench/BenchCommandLine.h"
#include "console/deploy/AgentDeployment.h"
#include "console/run/RelayMailbox.h"
#include "platform/clock/Clock.h"
#include "platform/lab/LabEnvironment.h"
#include "platform/rpc/Rpc.h"
#include "platform/win32/WinError.h"
#include "tests/lab/support/NodeProcesses.h"
#include "tests/lab/support/TempLab.h"
#include "tests/probes/StorageProfiles.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace env = platform::lab;

constexpr int kSharedDisks = 2;
constexpr double kBusResetWait = 6000; // ms, node 2, before each disk's script

// Two shared disks, Q: and R: on both computers, behind each computer's fibre array.
const std::string kProfile = "[[adapter]]\nname = \"El90x1\"\nsegment = \"public\"\n" +
                             storagetest::kFibreArrayPort +
                             storagetest::DrivesOn({{'Q', "quorum"}, {'R', "data"}});

struct Answer {
    RPC_STATUS status = 0;
    std::u16string record;
};

// Procedure 9 of `node` (configuration Tessel) with `otherNode`, with the console's binding.
Answer TestStorage(const std::u16string& node, const WCHAR* otherNode) {
    std::u16string stringBinding = u"ncacn_np:" + node;
    RPC_BINDING_HANDLE binding = nullptr;
    Answer answer;
    answer.status = RpcBindingFromStringBindingW(stringBinding.data(), &binding);
    if (answer.status != RPC_S_OK) {
        return answer;
    }
    RpcBindingSetAuthInfoW(binding, nullptr, RPC_C_AUTHN_LEVEL_NONE, RPC_C_AUTHN_WINNT, nullptr,
                           RPC_C_AUTHZ_NONE);
    std::vector<WCHAR> record(nodeagent::kStorageRecordChars, 0);
    record[0] = u' ';
    answer.status =
        nodeagent::TestStorage(binding, otherNode, 0, record.data(), nodeagent::kStorageRecordChars);
    answer.record = record.data();
    RpcBindingFree(&binding);
    return answer;
}

double Milliseconds(Clock::duration span) {
    return std::chrono::duration<double, std::milli>(span).count();
}

} // namespace

constexpr const char* kUsage =
    "The wall time of a two-node procedure 9 (TestStorage) with 2 shared disks on a temporary lab at\n"
    "time scale 1, beside the waits its reserve/release test mandates (6000 ms of bus reset a disk\n"
    "on node 2), and their ratio.\n\n"
    "usage: bench_shared_storage [ROUNDS]     (ROUNDS: 1 to 5, default 1)\n";

int main(int argc, char** argv) {
    if (std::optional<int> exitCode = bench::HelpOrRefusal(argc, argv, 1, kUsage)) {
        return *exitCode;
    }
    std::optional<int> rounds = argc > 1 ? bench::WholeNumber(argv[1], 1, 5) : 1;
    if (!rounds) {
        std::fprintf(stderr, "bench_shared_storage: ROUNDS is a whole number from 1 to 5, not \"%s\"\n%s",
                     argv[1], kUsage);
        return bench::kBadCommandLine;
    }
    // ntnode and VtarnSvc.exe are beside this program in the build tree.
    const std::string binFolder = std::filesystem::canonical("/proc/self/exe").parent_path().string();
    const labtest::ScopedVariable binVariable("TARN_BIN_DIR", binFolder);

    labtest::TempLab lab;
    lab.WriteStandard(labtest::FreePorts(3));
    lab.Write("NODE1/machine.toml", kProfile);
    lab.Write("NODE2/machine.toml", kProfile);
    lab.Write("fabric/disks.toml", storagetest::FabricText({{"quorum"}, {"data"}}));
    const labtest::ScopedVariable labVariable(env::kLabVariable, lab.Folder().string());
    const labtest::ScopedVariable computerVariable(env::kComputerVariable, std::nullopt);
    const labtest::ScopedVariable accountVariable(env::kAccountVariable, std::nullopt);
    const labtest::ScopedVariable timeScale(env::kTimeScaleVariable, "1");
    platform::SetTimeScale(1);
    labtest::NodeProcesses nodes(lab);
    nodes.Start("NODE1");
    nodes.Start("NODE2");
    console::run::RelayMailbox mailbox;
    nodeagent::SetCallbackRoutines(&mailbox);

    const double mandated = kSharedDisks * kBusResetWait;
    std::printf("Two-node TestStorage, %d shared disks, time scale 1, %d round(s)\n", kSharedDisks, *rounds);
    int exitCode = 0;
    for (int round = 1; round <= *rounds && exitCode == 0; ++round) {
        mailbox.ClearRelayMailbox();
        for (const auto& [node, key] : {std::pair{u"NODE1", u"1"}, std::pair{u"NODE2", u"2"}}) {
            LPCWSTR arguments[] = {key};
            if (deploy::InstallAgent(node, 1, arguments) != 0) {
                std::printf("round %d: the agent could not be deployed\n", round);
                exitCode = 1;
            }
        }
        if (exitCode != 0) {
            break;
        }
        const Clock::time_point start = Clock::now();
        auto node1 = std::async(std::launch::async, TestStorage, u"NODE1", u"NODE2");
        auto node2 = std::async(std::launch::async, TestStorage, u"NODE2", u"NODE1");
        const Answer answer1 = node1.get();
        const Answer answer2 = node2.get();
        const double wall = Milliseconds(Clock::now() - start);
        const bool passed = answer1.status == 0 && answer2.status == 0 &&
                            answer2.record.find(u"|TTPTD|") != std::u16string::npos;
        std::printf("round %d: %s; wall %9.1f ms, mandated waits %8.1f ms, ratio %5.2f\n", round,
                    passed ? "both nodes passed" : "the test did not pass", wall, mandated, wall / mandated);
        if (!passed) {
            std::printf("  node 1: %u, node 2: %u\n", static_cast<unsigned>(answer1.status),
                        static_cast<unsigned>(answer2.status));
            exitCode = 1;
        }
        deploy::RemoveAgent(u"NODE1");
        deploy::RemoveAgent(u"NODE2");
    }
    nodeagent::SetCallbackRoutines(nullptr);
    return exitCode;
}
