// Every family a computer's ntnode serves, its request decoding fed any bytes, in process on a
// copy of the default lab's NODE1. The first byte picks the interface, the second the procedure
// (one beyond the last included), the third the caller: an anonymous one (the body is all the
// fuzzer's, its logon proof included) or the lab's signed-in user Operator, who administers
// nothing, with a fresh valid proof put before the fuzzer's bytes. Operator, not an
// administrator: an administrator may start programs and write wherever the computer's drives
// reach, which a harness must not do at random. A request is answered (its status inside the
// reply), refused as RPC_X_BAD_STUB_DATA or RPC_S_PROCNUM_OUT_OF_RANGE, or turned away with
// RPC_S_OUT_OF_RESOURCES; nothing else, and nothing thrown.
#include "fuzz/FuzzCheck.h"
#include "ntsim/lab/LabDefinition.h"
#include "ntsim/node/core/NodeFamilies.h"
#include "platform/lab/LabWire.h"
#include "platform/logon/LogonProof.h"
#include "platform/win32/WinError.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

constexpr char kComputer[] = "NODE1";
constexpr char16_t kAccount[] = u"Operator";
constexpr char16_t kPassword[] = u"Tarn-Lab-2"; // labs/default/network.toml

struct Computer {
    std::filesystem::path folder;
    std::unique_ptr<ntsim::node::Node> node;
    std::unique_ptr<ntsim::node::NodeServer> server;
};

Computer* g_computer = nullptr;

void RemoveLab() {
    std::error_code ignored;
    std::filesystem::remove_all(g_computer->folder, ignored);
}

void StartComputer() {
    static Computer computer;
    computer.folder =
        std::filesystem::temp_directory_path() / ("tarn-fuzz-lab-" + std::to_string(::getpid()));
    std::filesystem::remove_all(computer.folder);
    std::filesystem::copy(std::filesystem::path(TARN_SOURCE_DIR) / "labs" / "default", computer.folder,
                          std::filesystem::copy_options::recursive);
    ntsim::lab::LabLayout layout(computer.folder);
    platform::lab::LabNetwork network = platform::lab::LoadLabNetwork(layout.NetworkFile());
    const platform::lab::ComputerDef* def = network.FindComputer(kComputer);
    fuzz::Require(def != nullptr, "the default lab has no NODE1");
    ntsim::lab::MachineProfile profile = ntsim::lab::LoadComputerProfile(layout, network, *def);
    computer.node =
        std::make_unique<ntsim::node::Node>(layout, std::move(network), kComputer, std::move(profile));
    computer.server = std::make_unique<ntsim::node::NodeServer>(*computer.node);
    ntsim::node::AddNodeFamilies(*computer.server);
    g_computer = &computer;
    std::atexit(RemoveLab);
}

// Operator's proof for a challenge just issued, encoded as the first field of a request.
rpc::Bytes SignedInProof() {
    platform::logon::Challenge challenge;
    fuzz::Require(g_computer->node->Logon().IssueChallenge(challenge) == ERROR_SUCCESS, "no challenge");
    platform::logon::Digest key = platform::logon::PasswordHash(kPassword);
    platform::logon::Proof proof{kAccount, challenge.id,
                                 platform::logon::ComputeResponse(key, challenge, kAccount, u"NODE1")};
    return platform::wire::Encode(proof);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartComputer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const auto& interfaces = g_computer->server->Interfaces();
    const RPC_SERVER_INTERFACE& family = interfaces[data[0] % interfaces.size()];
    std::uint32_t opnum = data[1] % (family.ProcedureCount + 1);
    rpc::Bytes request;
    if (data[2] & 1) {
        request = SignedInProof();
    }
    request.insert(request.end(), data + 3, data + size);
    rpc::Bytes reply;
    RPC_STATUS status = family.Dispatch(opnum, request, reply);
    fuzz::Require(status == RPC_S_OK || status == RPC_X_BAD_STUB_DATA ||
                      status == RPC_S_PROCNUM_OUT_OF_RANGE || status == RPC_S_OUT_OF_RESOURCES,
                  "a family's dispatcher", status);
    return 0;
}
