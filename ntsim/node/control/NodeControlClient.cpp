#include "ntsim/node/control/NodeControlClient.h"

#include "platform/lab/NodeConnection.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/Utf16.h"
#include "platform/win32/WinError.h"

#include <fstream>
#include <optional>

namespace ntsim::node {
namespace {

namespace controlwire = platform::controlwire;

// An ntnode answers a control call at once; a peer that has not answered after this long is
// not a working ntnode (another program on the port, a stopped process), and ntlab moves on.
constexpr DWORD kCallLimit = 10000;

const RPC_CLIENT_INTERFACE& ControlInterface() {
    static const RPC_CLIENT_INTERFACE clientInterface =
        platform::lab::ClientInterface(controlwire::kInterfaceId);
    return clientInterface;
}

// The lab's tools act as the computer's SYSTEM towards its node control: the machine key under
// the lab's state folder is readable by the lab's owner only. A computer that has never run has
// no key yet, and nothing to tell either.
std::optional<platform::logon::Digest> ReadMachineKey(const lab::LabLayout& lab,
                                                      const std::string& computer) {
    platform::logon::Digest key{};
    std::ifstream in(lab.MachineKeyFile(computer), std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(key.data()), key.size())) {
        return std::nullopt;
    }
    return key;
}

template <class Reply>
RPC_STATUS CallNode(const lab::LabLayout& lab, const platform::lab::ComputerDef& computer,
                    controlwire::Procedure procedure, Reply& reply) {
    std::optional<platform::logon::Digest> machineKey = ReadMachineKey(lab, computer.name);
    if (!machineKey) {
        return RPC_S_SERVER_UNAVAILABLE;
    }
    platform::lab::NodeConnection connection;
    platform::lab::ComputerAddress address{platform::ToUtf16(computer.name), computer.host, computer.port,
                                           false};
    RPC_STATUS status = static_cast<RPC_STATUS>(connection.OpenAt(address));
    if (status == RPC_S_OK) {
        status = connection.LimitCallTime(kCallLimit);
    }
    platform::logon::Challenge challenge;
    if (status == RPC_S_OK) {
        status = connection.FetchChallenge(challenge);
    }
    if (status != RPC_S_OK) {
        return status;
    }
    std::u16string system(platform::logon::kSystemAccount);
    controlwire::ControlRequest request{
        {system, challenge.id,
         platform::logon::ComputeResponse(*machineKey, challenge, system, platform::ToUtf16(computer.name))}};
    status = connection.Call(ControlInterface(), procedure, request, reply);
    return status == RPC_S_OK ? static_cast<RPC_STATUS>(reply.status) : status;
}

} // namespace

RPC_STATUS PingNode(const lab::LabLayout& lab, const platform::lab::ComputerDef& computer,
                    controlwire::PingReply& reply) {
    RPC_STATUS status = CallNode(lab, computer, controlwire::kPing, reply);
    if (status == RPC_S_OK &&
        (!platform::EqualsIgnoreCase(reply.computer, platform::ToUtf16(computer.name)) ||
         reply.lab != platform::ToUtf16(lab.Folder().string()))) {
        return RPC_S_SERVER_UNAVAILABLE; // another lab's computer on that port
    }
    return status;
}

RPC_STATUS FetchNodeStatus(const lab::LabLayout& lab, const platform::lab::ComputerDef& computer,
                           toml::table& document) {
    controlwire::PingReply ping;
    RPC_STATUS status = PingNode(lab, computer, ping);
    if (status != RPC_S_OK) {
        return status;
    }
    controlwire::StatusDocumentReply reply;
    status = CallNode(lab, computer, controlwire::kStatus, reply);
    if (status != RPC_S_OK) {
        return status;
    }
    try {
        document = toml::parse(
            std::string_view(reinterpret_cast<const char*>(reply.document.data()), reply.document.size()));
    } catch (const toml::parse_error&) {
        return RPC_X_BAD_STUB_DATA;
    }
    return RPC_S_OK;
}

} // namespace ntsim::node
