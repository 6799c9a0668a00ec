// RpcEpRegisterW / RpcEpUnregister and endpoint resolution against a test double of a
// computer's endpoint map, served by this process's own server.
#include "platform/rpc/EndpointMapClient.h"
#include "platform/rpc/EndpointResolver.h"
#include "platform/text/Utf16.h"
#include "tests/rpc/support/ServerFixture.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

using namespace rpc::epmap;
using rpctest::ClientBinding;

// Keeps the table the way a computer's endpoint map does (EndpointMap.h).
class EndpointMapDouble {
public:
    // Decodes each request by opnum against the table held in m_entries, under the mutex. EpInsert
    // and EpDelete read a proof first, EpList reads an index, and every other opnum reads an
    // entry. A failed read or a failing Finish returns its status before the table is touched.
    RPC_STATUS Serve(std::uint32_t opnum, rpc::ByteView request, rpc::Bytes& reply) {
        std::lock_guard lock(m_mutex);
        rpc::NdrReader reader(request);
        rpc::NdrWriter writer(reply);
        Entry entry;
        std::uint32_t index = 0;
        // A change carries the caller's proof first; this double takes every caller's word.
        platform::logon::Proof proof;
        RPC_STATUS status = opnum == EpInsert || opnum == EpDelete ? ReadProof(reader, proof) : RPC_S_OK;
        if (status == RPC_S_OK) {
            status = opnum == EpList ? reader.ReadLong(index) : ReadEntry(reader, entry);
        }
        // Finish runs only when the reads succeeded, because the assignment sits after the
        // short-circuiting check.
        if (status != RPC_S_OK || (status = reader.Finish()) != RPC_S_OK) {
            return status;
        }
        // An entry's key is its interface id and protocol sequence; the endpoint is not part of
        // it.
        auto same = [&entry](const Entry& held) {
            return held.interfaceId == entry.interfaceId && held.protseq == entry.protseq;
        };
        switch (opnum) {
        case EpInsert:
            // Registering again replaces the old entry, so the table holds one entry per interface
            // and protocol sequence.
            std::erase_if(m_entries, same);
            m_entries.push_back(entry);
            writer.WriteLong(std::uint32_t{0});
            return RPC_S_OK;
        case EpDelete: {
            // Deleting also needs the endpoint to match. A miss is reported in the reply as
            // EPT_S_NOT_REGISTERED while the call itself returns RPC_S_OK.
            std::size_t removed = std::erase_if(
                m_entries, [&](const Entry& held) { return same(held) && held.endpoint == entry.endpoint; });
            writer.WriteLong(removed > 0 ? 0 : EPT_S_NOT_REGISTERED);
            return RPC_S_OK;
        }
        case EpMap: {
            // The GUID and major version must be equal, and the held minor version must be at
            // least the one asked for. For example, a held 1.2 serves a request for 1.0 but not
            // for 1.3 or 2.0. The first match wins.
            auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& held) {
                return held.interfaceId.SyntaxGUID == entry.interfaceId.SyntaxGUID &&
                       held.interfaceId.SyntaxVersion.MajorVersion ==
                           entry.interfaceId.SyntaxVersion.MajorVersion &&
                       held.interfaceId.SyntaxVersion.MinorVersion >=
                           entry.interfaceId.SyntaxVersion.MinorVersion &&
                       held.protseq == entry.protseq;
            });
            // An empty endpoint is written on a miss so the reply keeps the same shape.
            WriteText(writer, found != m_entries.end() ? found->endpoint : u"");
            writer.WriteLong(found != m_entries.end() ? 0 : EPT_S_NOT_REGISTERED);
            return RPC_S_OK;
        }
        default:
            // An index past the end writes an empty Entry and a not-registered status.
            WriteEntry(writer, index < m_entries.size() ? m_entries[index] : Entry{});
            writer.WriteLong(index < m_entries.size() ? 0 : EPT_S_NOT_REGISTERED);
            return RPC_S_OK;
        }
    }

private:
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

class EndpointMap : public rpctest::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // Both objects are static because the registered interface refers to them after SetUp
        // returns. As a result, entries stay in the table from one test to the next.
        static EndpointMapDouble table;
        static const RPC_SERVER_INTERFACE map = {
            kInterfaceId, NdrTransferSyntax, kProcedureCount,
            [](std::uint32_t opnum, rpc::ByteView request, rpc::Bytes& reply) {
                return table.Serve(opnum, request, reply);
            }};
        ASSERT_EQ(RpcServerRegisterIf(&map, nullptr, nullptr), RPC_S_OK);
        std::u16string tcp = ServerBinding(u"ncacn_ip_tcp");
        // Takes the text between '[' and the last character. For a binding ending in "[5000]",
        // this gives "5000".
        std::u16string port = tcp.substr(tcp.find(u'[') + 1, tcp.size() - tcp.find(u'[') - 2);
        // This process plays the computer "localhost"; every other name is unknown.
        rpc::SetEndpointMapperResolver(
            [port](std::u16string_view computer, rpc::EndpointMapperAddress& address) {
                // An empty computer name is treated as this process too.
                if (!computer.empty() && computer != u"localhost") {
                    return RPC_STATUS{RPC_S_SERVER_UNAVAILABLE};
                }
                address = {u"127.0.0.1", port};
                return RPC_STATUS{RPC_S_OK};
            });
    }
    void TearDown() override {
        // The resolver is cleared before the base teardown, so later tests no longer reach this
        // process's table.
        rpc::SetEndpointMapperResolver({});
        ServerFixture::TearDown();
    }
};

TEST_F(EndpointMap, ClientsWithoutAnEndpointFindTheOneTheServerRegistered) {
    RPC_BINDING_VECTOR* bindings = nullptr;
    ASSERT_EQ(RpcServerInqBindings(&bindings), RPC_S_OK);
    std::u16string annotation = u"test server";
    // Every binding the server listens on is registered under the test interface, with the
    // annotation attached.
    ASSERT_EQ(RpcEpRegisterW(&rpctest::TestServerInterface(), bindings, nullptr, annotation.data()),
              RPC_S_OK);

    std::vector<Entry> entries;
    // The empty computer name goes through the resolver to this process's double.
    ASSERT_EQ(rpc::ListEndpoints(u"", entries), RPC_S_OK);
    auto tcpEntry = std::find_if(entries.begin(), entries.end(),
                                 [](const Entry& e) { return e.protseq == u"ncacn_ip_tcp"; });
    ASSERT_NE(tcpEntry, entries.end());
    EXPECT_EQ(tcpEntry->annotation, annotation);
    EXPECT_EQ(tcpEntry->interfaceId, rpctest::kTestInterfaceId);
    EXPECT_EQ(tcpEntry->processId, static_cast<std::uint32_t>(::getpid()));

    // These bindings name no endpoint. The echo succeeding shows the client looked it up in the
    // map.
    for (std::u16string text : {u"ncacn_ip_tcp:localhost", u"ncalrpc:"}) {
        SCOPED_TRACE(platform::ToUtf8(text));
        ClientBinding client(text);
        rpc::Bytes reply;
        ASSERT_EQ(client.Call(rpctest::Echo, rpctest::Pattern(3000), reply), RPC_S_OK);
        EXPECT_EQ(reply, rpctest::Pattern(3000));
        RPC_WSTR resolved = nullptr;
        ASSERT_EQ(RpcBindingToStringBindingW(client.Handle(), &resolved), RPC_S_OK);
        std::u16string resolvedText = resolved;
        RpcStringFreeW(&resolved);
        std::u16string server = ServerBinding(text.substr(0, text.find(u':')));
        // Only the part from '[' on is compared, because the host part of the two strings can
        // differ.
        EXPECT_EQ(resolvedText.substr(resolvedText.find(u'[')), server.substr(server.find(u'[')));
    }

    ASSERT_EQ(RpcEpUnregister(&rpctest::TestServerInterface(), bindings, nullptr), RPC_S_OK);
    RpcBindingVectorFree(&bindings);
    // After unregistering, a lookup for the same interface finds nothing.
    ClientBinding unregistered(u"ncacn_ip_tcp:localhost");
    rpc::Bytes reply;
    EXPECT_EQ(unregistered.Call(rpctest::Ping, {}, reply), EPT_S_NOT_REGISTERED);
    // The resolver knows only localhost, so any other name fails before a map is asked.
    ClientBinding unknownComputer(u"ncacn_ip_tcp:NOSUCHNODE");
    EXPECT_EQ(unknownComputer.Call(rpctest::Ping, {}, reply), RPC_S_SERVER_UNAVAILABLE);
}

} // namespace
