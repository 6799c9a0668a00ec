/*
 * Serves one computer's registry over RPC. AddRegistryFamily registers an interface whose handler
 * passes each call's opnum to RegistryCalls::Dispatch. Dispatch picks the request and reply types
 * and a handler. Serve hands these to ServeForCaller, requiring an administrator for calls that
 * change the registry and any signed-in caller for the rest. Handlers work on the computer's
 * RegistryStore, so each change is written to its file before the status is returned.
 */
#include "ntsim/node/registry/RegistryFamily.h"

#include "ntsim/node/core/CallerGate.h"
#include "platform/registry/RegWire.h"
#include "platform/registry/Registry.h"
#include "platform/win32/AccessRights.h"

namespace ntsim::node {
namespace {

namespace wire = platform::wire;
namespace regwire = platform::regwire;

// Requested rights that would let the opened key be changed. Asking for any one of them makes an
// open need an administrator.
constexpr REGSAM kChangingRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC |
                                   WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

class RegistryCalls {
public:
    explicit RegistryCalls(Node& node) : m_node(node) {}

    RPC_STATUS Dispatch(std::uint32_t opnum, rpc::ByteView request, rpc::Bytes& reply) {
        switch (opnum) {
        case regwire::kConnect:
        case regwire::kOpenKey:
            // Connect and OpenKey share one handler and are open to signed-in callers. Open itself
            // then demands an administrator when the requested access includes a changing right.
            return Serve<regwire::KeyRequest, wire::StatusReply>(
                request, reply, opnum == regwire::kConnect ? "RegConnectRegistryW" : "RegOpenKeyExW", false,
                [&](const regwire::KeyRequest& call, const Caller& caller) { return Open(call, caller); });
        case regwire::kCreateKey:
            return Serve<regwire::KeyRequest, regwire::CreateKeyReply>(
                request, reply, "RegCreateKeyExW", true, [&](const regwire::KeyRequest& call, const Caller&) {
                    regwire::CreateKeyReply answer;
                    bool created = false;
                    answer.status = m_node.Registry().CreateKey(call.path, created);
                    // created is set only when a missing key was added, so opening an existing key
                    // reports REG_OPENED_EXISTING_KEY.
                    answer.disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
                    return answer;
                });
        case regwire::kQueryValue:
            return Serve<regwire::QueryValueRequest, regwire::QueryValueReply>(
                request, reply, "RegQueryValueExW", false,
                [&](const regwire::QueryValueRequest& call, const Caller&) { return Query(call); });
        case regwire::kSetValue:
            return Serve<regwire::SetValueRequest, wire::StatusReply>(
                request, reply, "RegSetValueExW", true,
                [&](const regwire::SetValueRequest& call, const Caller&) {
                    return wire::StatusReply{
                        m_node.Registry().SetValue(call.path, call.name, call.type, call.data)};
                });
        case regwire::kDeleteValue:
            return Serve<regwire::ValueRequest, wire::StatusReply>(
                request, reply, "RegDeleteValueW", true,
                [&](const regwire::ValueRequest& call, const Caller&) {
                    return wire::StatusReply{m_node.Registry().DeleteValue(call.path, call.name)};
                });
        case regwire::kDeleteKey:
            return Serve<regwire::KeyRequest, wire::StatusReply>(
                request, reply, "RegDeleteKeyW", true, [&](const regwire::KeyRequest& call, const Caller&) {
                    return wire::StatusReply{m_node.Registry().DeleteKey(call.path)};
                });
        default:
            // Opnums with no handler fail with an RPC status rather than a registry status.
            return RPC_S_PROCNUM_OUT_OF_RANGE;
        }
    }

private:
    template <class Request, class Reply, class F>
    RPC_STATUS Serve(rpc::ByteView request, rpc::Bytes& reply, const char* operation, bool changes, F serve) {
        // changes selects the access level passed to ServeForCaller.
        return ServeForCaller<Request, Reply>(m_node, request, reply, operation,
                                              changes ? Access::Administrator : Access::SignedIn, serve);
    }

    wire::StatusReply Open(const regwire::KeyRequest& call, const Caller& caller) {
        if ((call.access & kChangingRights) != 0 && RequireAdministrator(caller) != ERROR_SUCCESS) {
            return {ERROR_ACCESS_DENIED};
        }
        // Only existence is checked and nothing is kept, so each later call names its key path
        // again.
        return {m_node.Registry().CheckKey(call.path)};
    }

    regwire::QueryValueReply Query(const regwire::QueryValueRequest& call) {
        regwire::QueryValueReply answer;
        RegistryValue value;
        answer.status = m_node.Registry().QueryValue(call.path, call.name, value);
        if (answer.status != ERROR_SUCCESS) {
            return answer;
        }
        answer.type = value.type;
        // Type and size are reported whenever the value exists, so a caller can learn the size and
        // ask again. A 10-byte value with wantData and capacity 8 returns ERROR_MORE_DATA, size 10
        // and no data.
        answer.size = static_cast<std::uint32_t>(value.data.size());
        if (call.wantData) {
            if (value.data.size() > call.capacity) {
                answer.status = ERROR_MORE_DATA;
            } else {
                answer.data = std::move(value.data);
            }
        }
        return answer;
    }

    Node& m_node;
};

} // namespace

void AddRegistryFamily(NodeServer& server) {
    // The handler's copy of the shared pointer keeps the RegistryCalls alive as long as the
    // handler is kept. RegistryCalls holds the computer by reference.
    auto calls = std::make_shared<RegistryCalls>(server.Computer());
    server.AddInterface(regwire::kInterfaceId, regwire::kProcedureCount,
                        [calls](std::uint32_t opnum, rpc::ByteView request, rpc::Bytes& reply) {
                            return calls->Dispatch(opnum, request, reply);
                        });
}

} // namespace ntsim::node
