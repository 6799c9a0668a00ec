// The pipe family's link to the lab's computers: every request goes to the pipe router of the
// computer's ntnode, with this process's proof of who it is (LabIdentity.h).
#include "platform/lab/NodeConnection.h"
#include "platform/pipes/PipeRouterLink.h"
#include "platform/pipes/PipeRouterWire.h"
#include "platform/win32/WinError.h"

namespace platform {
namespace {

namespace routerwire = platform::pipewire;

// Built once, on first use, as a function-local static.
const RPC_CLIENT_INTERFACE& RouterInterface() {
    static const RPC_CLIENT_INTERFACE kRouter = lab::ClientInterface(routerwire::kRouterInterfaceId);
    return kRouter;
}

// A status of the call itself (not the router's answer) as the pipe operations report it.
DWORD CallFailure(RPC_STATUS status) {
    // An unreachable computer shows as ERROR_BAD_NETPATH; any other call status is passed on as a
    // Win32 error.
    return lab::IsUnreachable(static_cast<DWORD>(status)) ? ERROR_BAD_NETPATH : static_cast<DWORD>(status);
}

class NodePipeRouterLink final : public PipeRouterLink {
public:
    DWORD ServingHost(std::string& host) override {
        lab::ComputerAddress address;
        // A process belongs to a computer only when it has an own computer name and the empty name
        // resolves; an empty computer name is what Register and Unregister also pass for the own
        // computer.
        if (lab::OwnComputer().empty() || lab::FindComputer(u"", address) != ERROR_SUCCESS) {
            return ERROR_PATH_NOT_FOUND;
        }
        host = address.host;
        return ERROR_SUCCESS;
    }

    DWORD Register(const PipeRegistration& registration, std::uint64_t& id) override {
        lab::NodeConnection connection;
        routerwire::RegisterRequest request;
        // Each call opens its own connection and proves this process before the request is filled
        // in.
        DWORD status = Start(connection, u"", request.proof);
        if (status != ERROR_SUCCESS) {
            return status;
        }
        request.name = registration.name;
        request.port = registration.port;
        request.maxInstances = registration.maxInstances;
        request.pid = static_cast<std::uint32_t>(registration.pid);
        request.secret = registration.secret;
        routerwire::RegisterReply reply;
        RPC_STATUS called = connection.Call(RouterInterface(), routerwire::kRegister, request, reply);
        if (called != RPC_S_OK) {
            return CallFailure(called);
        }
        // `id` is copied whatever the router's status is; Create uses it only after ERROR_SUCCESS.
        id = reply.id;
        return reply.status;
    }

    DWORD Unregister(std::uint64_t id) override {
        lab::NodeConnection connection;
        routerwire::UnregisterRequest request;
        DWORD status = Start(connection, u"", request.proof);
        if (status != ERROR_SUCCESS) {
            return status;
        }
        request.id = id;
        wire::StatusReply reply;
        RPC_STATUS called = connection.Call(RouterInterface(), routerwire::kUnregister, request, reply);
        // A failed call reports the transport failure; otherwise the router's own status comes
        // back.
        return called != RPC_S_OK ? CallFailure(called) : reply.status;
    }

    DWORD Open(std::u16string_view computer, std::u16string_view name, std::string& host,
               std::vector<PipeOffer>& offers) override {
        offers.clear();
        lab::NodeConnection connection;
        // Starting at 1 makes index 0 always asked; each reply then sets how many to ask for.
        // Example: a reply of 3 leads to indices 0, 1 and 2 over the same connection, each call
        // with a fresh proof. A reply of 0 stops after index 0.
        std::uint32_t instances = 1;
        for (std::uint32_t index = 0; index < instances; ++index) {
            routerwire::OpenRequest request;
            DWORD status = Start(connection, computer, request.proof);
            if (status != ERROR_SUCCESS) {
                return status;
            }
            request.name = std::u16string(name);
            request.index = index;
            routerwire::OpenReply reply;
            RPC_STATUS called = connection.Call(RouterInterface(), routerwire::kOpen, request, reply);
            if (called != RPC_S_OK) {
                return CallFailure(called);
            }
            if (reply.status != ERROR_SUCCESS) {
                return reply.status;
            }
            // Capped at kMostInstances, so a router's count cannot make the loop run past 255
            // calls.
            instances = std::min<std::uint32_t>(reply.instances, kMostInstances);
            // An instance past the count, or with a port of 0 or beyond 16 bits, is skipped
            // without failing the open.
            if (index < reply.instances && reply.port != 0 && reply.port <= 0xFFFF) {
                offers.push_back({static_cast<std::uint16_t>(reply.port), std::move(reply.ticket)});
            }
        }
        // The instances listen on the host of the computer whose router answered.
        host = connection.Address().host;
        // A name whose instances were all skipped counts as not found.
        return offers.empty() ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS;
    }

private:
    // No more instances than a name can have are asked for, whatever the router says.
    static constexpr std::uint32_t kMostInstances = 255;

    // Opens the connection (once) and proves this process for the next call.
    static DWORD Start(lab::NodeConnection& connection, std::u16string_view computer, logon::Proof& proof) {
        // A port of 0 means the connection is not open yet, so within Open's loop it opens once
        // while the proof is renewed on every call.
        if (connection.Address().port == 0) {
            DWORD status = connection.Open(computer);
            if (status != ERROR_SUCCESS) {
                return CallFailure(static_cast<RPC_STATUS>(status));
            }
        }
        RPC_STATUS proved = connection.Prove(proof);
        return proved == RPC_S_OK ? ERROR_SUCCESS : CallFailure(proved);
    }
};

} // namespace

std::shared_ptr<PipeRouterLink> MakeNodePipeRouterLink() {
    return std::make_shared<NodePipeRouterLink>();
}

} // namespace platform
