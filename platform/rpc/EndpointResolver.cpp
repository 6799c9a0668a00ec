/*
 * Turns a computer name into the TCP host and port of that computer's endpoint map. The resolver
 * that does this is held in one process-wide slot guarded by a mutex, and tests may replace it.
 * The default looks the computer up in the lab's name directory when a lab folder exists. Without
 * a lab, it uses the name as a host name on the default port, or, for this computer, the address
 * in the node environment variable or the loopback address.
 */
#include "platform/rpc/EndpointResolver.h"

#include "platform/lab/LabDirectory.h"
#include "platform/lab/LabEnvironment.h"
#include "platform/text/Utf16.h"
#include "platform/win32/WinError.h"

#include <mutex>

namespace rpc {
namespace {

// A computer of the lab: its ntnode, which serves the computer's endpoint map, as the lab's name
// directory has it. An unknown computer (or an unreadable directory) is not available.
RPC_STATUS ResolveFromDirectory(std::u16string_view computer, EndpointMapperAddress& address) {
    platform::lab::ComputerAddress found;
    // Any failure of the directory lookup, whether an unknown computer or an unreadable directory,
    // is reported the same way as an unreachable server.
    if (platform::lab::FindComputer(computer, found) != ERROR_SUCCESS) {
        return RPC_S_SERVER_UNAVAILABLE;
    }
    address.host = platform::ToUtf16(found.host);
    address.port = platform::ToUtf16(std::to_string(found.port));
    return RPC_S_OK;
}

RPC_STATUS DefaultResolver(std::u16string_view computer, EndpointMapperAddress& address) {
    if (platform::lab::LabFolder()) {
        return ResolveFromDirectory(computer, address);
    }
    // A named computer is taken directly as a host on the default port, for example "build7"
    // becomes "build7" port 13135.
    address = {std::u16string(computer), kDefaultEndpointMapperPort};
    if (!computer.empty()) {
        return RPC_S_OK;
    }
    address.host = u"127.0.0.1";
    std::optional<std::string> own = platform::lab::EnvironmentValue(platform::lab::kNodeAddressVariable);
    if (!own) {
        return RPC_S_OK;
    }
    std::u16string hostPort = platform::Utf8ToUtf16(*own).value_or(u"");
    std::size_t colon = hostPort.rfind(u':');
    if (colon == std::u16string::npos || colon == 0 || colon + 1 == hostPort.size()) {
        return RPC_S_INVALID_NET_ADDR;
    }
    address.host = hostPort.substr(0, colon);
    address.port = hostPort.substr(colon + 1);
    return RPC_S_OK;
}

struct ResolverSlot {
    std::mutex mutex;
    EndpointMapperResolver resolver = DefaultResolver;
};

ResolverSlot& Slot() {
    // The slot is allocated once and never deleted, so it stays usable for calls made while the
    // process is exiting.
    static ResolverSlot* slot = new ResolverSlot;
    return *slot;
}

} // namespace

void SetEndpointMapperResolver(EndpointMapperResolver resolver) {
    ResolverSlot& slot = Slot();
    std::lock_guard lock(slot.mutex);
    // An empty resolver restores the default instead of leaving a slot that would throw when
    // called.
    slot.resolver = resolver ? std::move(resolver) : EndpointMapperResolver(DefaultResolver);
}

RPC_STATUS ResolveEndpointMapper(std::u16string_view computer, EndpointMapperAddress& address) {
    EndpointMapperResolver resolver;
    {
        ResolverSlot& slot = Slot();
        std::lock_guard lock(slot.mutex);
        // The resolver is copied under the lock and called after the lock is released. A slow
        // lookup therefore does not hold up other callers, and a resolver that itself calls
        // SetEndpointMapperResolver does not deadlock.
        resolver = slot.resolver;
    }
    return resolver(computer, address);
}

} // namespace rpc
