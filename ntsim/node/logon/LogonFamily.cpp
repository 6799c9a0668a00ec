/*
 * Registers the logon interface. Its one served procedure, kGetChallenge, takes no fields and
 * returns a challenge from the computer's logon authority together with the status of issuing it;
 * any other procedure number gets RPC_S_PROCNUM_OUT_OF_RANGE.
 */
#include "ntsim/node/logon/LogonFamily.h"

#include "platform/logon/LogonWire.h"

namespace ntsim::node {

namespace wire = platform::wire;
namespace logon = platform::logon;

void AddLogonFamily(NodeServer& server) {
    Node& node = server.Computer();
    server.AddInterface(logon::kLogonInterfaceId, logon::kLogonProcedureCount,
                        [&node](std::uint32_t opnum, rpc::ByteView request, rpc::Bytes& reply) -> RPC_STATUS {
                            if (opnum != logon::kGetChallenge) {
                                return RPC_S_PROCNUM_OUT_OF_RANGE;
                            }
                            return wire::ServeCall<wire::NoFields, logon::ChallengeReply>(
                                request, reply, [&](const wire::NoFields&) {
                                    logon::ChallengeReply answer;
                                    // On failure the reply still carries the challenge exactly as
                                    // ChallengeReply constructs it, with the failure in status.
                                    answer.status = node.Logon().IssueChallenge(answer.challenge);
                                    return answer;
                                });
                        });
}

} // namespace ntsim::node
