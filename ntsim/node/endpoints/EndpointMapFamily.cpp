/*
 * Keeps a computer's endpoint map in an EndpointTable shared by the RPC dispatcher and the status
 * section, both set up in AddEndpointMapFamily. DispatchEndpointMap decodes requests: listing and
 * mapping are open to any caller, while insert and delete first read a logon proof and are refused
 * unless it authenticates an administrator. Each table operation takes the table's mutex, and all
 * but Delete first drop entries whose process has ended, so stale entries neither answer lookups
 * nor count toward the limits.
 */
#include "ntsim/node/endpoints/EndpointMapFamily.h"

#include "ntsim/node/logon/LogonAuthority.h"
#include "platform/rpc/Uuid.h"
#include "platform/text/Utf16.h"
#include "platform/win32/WinError.h"

#include <algorithm>
#include <memory>

namespace ntsim::node {
namespace {

namespace epmap = rpc::epmap;

// Matches the full version, minor included, plus protocol sequence: inserting 1.2 does not replace
// 1.0 of the same interface, though Map would accept either for a request of 1.0.
bool SameSlot(const epmap::Entry& a, const epmap::Entry& b) {
    return a.interfaceId.SyntaxGUID == b.interfaceId.SyntaxGUID &&
           a.interfaceId.SyntaxVersion.MajorVersion == b.interfaceId.SyntaxVersion.MajorVersion &&
           a.interfaceId.SyntaxVersion.MinorVersion == b.interfaceId.SyntaxVersion.MinorVersion &&
           a.protseq == b.protseq;
}

// Every reply ends with the procedure's status.
void WriteStatus(rpc::Bytes& reply, RPC_STATUS status) {
    rpc::NdrWriter(reply).WriteLong(static_cast<std::uint32_t>(status));
}

// Changes of the map come from the computer's own processes (its SYSTEM) and its administrators.
DWORD MayChange(Node& node, const platform::logon::Proof& proof) {
    Caller caller;
    DWORD status = node.Logon().Authenticate(proof, caller);
    return status == ERROR_SUCCESS ? RequireAdministrator(caller) : status;
}

RPC_STATUS DispatchEndpointMap(Node& node, EndpointTable& table, std::uint32_t opnum, rpc::ByteView request,
                               rpc::Bytes& reply) {
    rpc::NdrReader reader(request);
    if (opnum == epmap::EpList) {
        std::uint32_t index = 0;
        RPC_STATUS status = reader.ReadLong(index);
        if (status != RPC_S_OK || (status = reader.Finish()) != RPC_S_OK) {
            return status;
        }
        std::vector<epmap::Entry> entries = table.List();
        rpc::NdrWriter writer(reply);
        // Callers walk the list by index 0, 1, 2 and so on; past the end an empty entry is written
        // with EPT_S_NOT_REGISTERED. The list is rebuilt on each call, so entries may shift
        // between calls.
        epmap::WriteEntry(writer, index < entries.size() ? entries[index] : epmap::Entry{});
        writer.WriteLong(std::uint32_t{
            index < entries.size() ? RPC_S_OK : static_cast<std::uint32_t>(EPT_S_NOT_REGISTERED)});
        return RPC_S_OK;
    }
    bool change = opnum == epmap::EpInsert || opnum == epmap::EpDelete;
    platform::logon::Proof proof;
    epmap::Entry entry;
    // Insert and delete carry a proof before the entry, while Map carries only the entry; a
    // decoding failure returns the RPC status with no reply body.
    RPC_STATUS status = change ? epmap::ReadProof(reader, proof) : RPC_S_OK;
    if (status != RPC_S_OK || (status = epmap::ReadEntry(reader, entry)) != RPC_S_OK ||
        (status = reader.Finish()) != RPC_S_OK) {
        return status;
    }
    // A refusal is sent as the procedure's status under RPC_S_OK, so the caller gets a reply
    // rather than an RPC failure.
    if (DWORD refused = change ? MayChange(node, proof) : ERROR_SUCCESS; refused != ERROR_SUCCESS) {
        WriteStatus(reply, refused);
        return RPC_S_OK;
    }
    switch (opnum) {
    case epmap::EpInsert:
        WriteStatus(reply, table.Insert(entry));
        return RPC_S_OK;
    case epmap::EpDelete:
        WriteStatus(reply, table.Delete(entry));
        return RPC_S_OK;
    case epmap::EpMap: {
        std::u16string endpoint;
        RPC_STATUS found = table.Map(entry, endpoint);
        rpc::NdrWriter writer(reply);
        epmap::WriteText(writer, endpoint);
        writer.WriteLong(static_cast<std::uint32_t>(found));
        return RPC_S_OK;
    }
    default:
        return RPC_S_PROCNUM_OUT_OF_RANGE;
    }
}

toml::array EndpointSection(EndpointTable& table) {
    toml::array endpoints;
    for (const epmap::Entry& entry : table.List()) {
        const RPC_VERSION& version = entry.interfaceId.SyntaxVersion;
        endpoints.push_back(toml::table{
            {"interface", rpc::FormatUuid(entry.interfaceId.SyntaxGUID)},
            {"version", std::to_string(version.MajorVersion) + "." + std::to_string(version.MinorVersion)},
            {"protseq", platform::ToUtf8(entry.protseq)},
            {"endpoint", platform::ToUtf8(entry.endpoint)},
            {"annotation", platform::ToUtf8(entry.annotation)},
            {"pid", static_cast<std::int64_t>(entry.processId)}});
    }
    return endpoints;
}

} // namespace

void EndpointTable::DropEnded() {
    std::erase_if(m_entries, [](const Held& held) { return !IsRunning(held.process); });
}

RPC_STATUS EndpointTable::Insert(const epmap::Entry& entry) {
    // A process id of 0, or one with no live process, is refused; the /proc read happens before
    // the lock is taken.
    std::optional<ProcessRecord> process =
        entry.processId != 0 ? DescribeProcess(static_cast<pid_t>(entry.processId), "") : std::nullopt;
    if (!process) {
        return ERROR_INVALID_PARAMETER;
    }
    std::lock_guard lock(m_mutex);
    DropEnded();
    auto same = std::find_if(m_entries.begin(), m_entries.end(),
                             [&](const Held& held) { return SameSlot(held.entry, entry); });
    // Replacing keeps the entry's position and is allowed even when the process is at its limit: a
    // process with 32 entries may re-insert one of its slots but gets RPC_S_OUT_OF_RESOURCES for a
    // 33rd.
    if (same != m_entries.end()) {
        *same = {entry, *process};
        return RPC_S_OK;
    }
    auto ofProcess = std::count_if(m_entries.begin(), m_entries.end(),
                                   [&](const Held& held) { return held.entry.processId == entry.processId; });
    if (m_entries.size() >= kMaxEntries || static_cast<std::size_t>(ofProcess) >= kMaxEntriesPerProcess) {
        return RPC_S_OUT_OF_RESOURCES;
    }
    m_entries.push_back({entry, *process});
    return RPC_S_OK;
}

RPC_STATUS EndpointTable::Delete(const epmap::Entry& entry) {
    // Delete neither drops ended entries nor checks which process owns the entry, so any caller
    // that passed MayChange can remove any slot.
    std::lock_guard lock(m_mutex);
    auto same = std::find_if(m_entries.begin(), m_entries.end(),
                             [&](const Held& held) { return SameSlot(held.entry, entry); });
    if (same == m_entries.end()) {
        return EPT_S_NOT_REGISTERED;
    }
    m_entries.erase(same);
    return RPC_S_OK;
}

RPC_STATUS EndpointTable::Map(const epmap::Entry& wanted, std::u16string& endpoint) {
    std::lock_guard lock(m_mutex);
    DropEnded();
    // The first match in insertion order wins: with 1.2 held, a request for 1.1 maps to it and a
    // request for 1.3 gets EPT_S_NOT_REGISTERED.
    for (const Held& held : m_entries) {
        const epmap::Entry& entry = held.entry;
        if (entry.interfaceId.SyntaxGUID == wanted.interfaceId.SyntaxGUID &&
            entry.interfaceId.SyntaxVersion.MajorVersion == wanted.interfaceId.SyntaxVersion.MajorVersion &&
            entry.interfaceId.SyntaxVersion.MinorVersion >= wanted.interfaceId.SyntaxVersion.MinorVersion &&
            entry.protseq == wanted.protseq) {
            endpoint = entry.endpoint;
            return RPC_S_OK;
        }
    }
    return EPT_S_NOT_REGISTERED;
}

std::vector<epmap::Entry> EndpointTable::List() {
    std::lock_guard lock(m_mutex);
    DropEnded();
    std::vector<epmap::Entry> entries;
    for (const Held& held : m_entries) {
        entries.push_back(held.entry);
    }
    return entries;
}

void AddEndpointMapFamily(NodeServer& server) {
    // Both lambdas share the table, so it lives as long as either does; the node is captured by
    // reference and must outlive the server's interfaces.
    auto table = std::make_shared<EndpointTable>();
    Node& node = server.Computer();
    server.AddInterface(epmap::kInterfaceId, epmap::kProcedureCount,
                        [table, &node](std::uint32_t opnum, rpc::ByteView request, rpc::Bytes& reply) {
                            return DispatchEndpointMap(node, *table, opnum, request, reply);
                        });
    server.AddStatusSection("endpoints", [table] { return EndpointSection(*table); });
}

} // namespace ntsim::node
