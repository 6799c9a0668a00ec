/*
 * Registers the node-control interface on a NodeServer. A ping reports the computer's name, its
 * lab folder and the ntnode's process id, and a status call returns the server's status document
 * as TOML text in bytes. Both calls go through ServeForCaller with Administrator access, so the
 * caller's proof is checked and a failure planned as "NodeControlPing" or "NodeControlStatus" can
 * be taken before either call runs.
 */
#include "ntsim/node/control/NodeControlFamily.h"

#include "ntsim/node/core/CallerGate.h"
#include "platform/lab/ControlWire.h"
#include "platform/text/Utf16.h"

#include <sstream>
#include <unistd.h>

namespace ntsim::node {

namespace controlwire = platform::controlwire;

void AddNodeControlFamily(NodeServer& server) {
    // The handler captures `server` by reference, so the server must outlive calls to this
    // interface.
    server.AddInterface(
        controlwire::kInterfaceId, controlwire::kProcedureCount,
        [&server](std::uint32_t opnum, rpc::ByteView request, rpc::Bytes& reply) -> RPC_STATUS {
            Node& node = server.Computer();
            switch (opnum) {
            case controlwire::kPing:
                return ServeForCaller<controlwire::ControlRequest, controlwire::PingReply>(
                    node, request, reply, "NodeControlPing", Access::Administrator,
                    [&](const controlwire::ControlRequest&, const Caller&) {
                        // PingNode on the client compares the name and lab folder, which tells
                        // this ntnode apart from another lab's on the same port.
                        return controlwire::PingReply{ERROR_SUCCESS, platform::ToUtf16(node.Name()),
                                                      platform::ToUtf16(node.Layout().Folder().string()),
                                                      static_cast<std::uint32_t>(::getpid())};
                    });
            case controlwire::kStatus:
                return ServeForCaller<controlwire::ControlRequest, controlwire::StatusDocumentReply>(
                    node, request, reply, "NodeControlStatus", Access::Administrator,
                    [&](const controlwire::ControlRequest&, const Caller&) {
                        // The table is streamed to text and sent as raw bytes; FetchNodeStatus
                        // parses them back with toml::parse.
                        std::ostringstream text;
                        text << server.StatusDocument();
                        std::string document = text.str();
                        return controlwire::StatusDocumentReply{
                            ERROR_SUCCESS, std::vector<std::uint8_t>(document.begin(), document.end())};
                    });
            default:
                // Any other opnum is refused without decoding the request.
                return RPC_S_PROCNUM_OUT_OF_RANGE;
            }
        });
}

} // namespace ntsim::node
