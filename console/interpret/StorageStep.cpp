/*
 * Fetches a node's Storage category over RPC and writes it into the staging arrays. StorageStep
 * picks the path by configuration. For Tessel and Marden it makes one TestStorage call, and
 * TestStorageLines turns the returned record into lines. For Orrin it wraps the binding in
 * OrrinOverRpc, so OrrinStorageLines can drive the kit's calls through the OrrinProcedures
 * interface. ReplyBuffer gives each call a fixed NUL-filled buffer and hands the whole buffer back
 * as text. Any other configuration leaves the staged lines untouched.
 */
#include "console/interpret/StorageStep.h"

#include "agent/include/NodeAgentBufferSizes.h"
#include "agent/include/NodeAgentClient.h"
#include "console/interpret/StorageInterpretation.h"

#include <memory>
#include <vector>

namespace console::interpret {
namespace {

// Configuration numbers as the agent receives them; kOrrin is also passed as the kit argument of
// every Orrin call.
constexpr LONG kTessel = 0;
constexpr LONG kOrrin = 1;
constexpr LONG kMarden = 2;

// A reply buffer of `capacity` characters, optionally starting with the blank the console puts
// into most of them, and the text the agent left in it.
class ReplyBuffer {
public:
    // The text keeps its full capacity: Text() returns every character, trailing NULs included,
    // not only what the agent wrote.
    ReplyBuffer(LONG capacity, bool blank) : m_text(static_cast<std::size_t>(capacity), u'\0') {
        if (blank) {
            m_text[0] = u' ';
        }
    }
    WCHAR* Data() { return m_text.data(); }
    LONG Capacity() const { return static_cast<LONG>(m_text.size()); }
    const std::u16string& Text() const { return m_text; }

private:
    std::u16string m_text;
};

class OrrinOverRpc : public OrrinProcedures {
public:
    // Keeps a reference to otherNode, so the object must not outlive that string; StorageStep
    // builds it as a local, which meets this.
    OrrinOverRpc(handle_t binding, const std::u16string& otherNode)
        : m_binding(binding), m_otherNode(otherNode) {}

    // The controller-slots reply is the one Orrin buffer that starts without the leading blank.
    RPC_STATUS GetControllerSlots(LONG& controllerCount, std::u16string& slots) override {
        ReplyBuffer reply(nodeagent::kControllerSlotsChars, false);
        const RPC_STATUS status = nodeagent::GetControllerSlots(m_binding, kOrrin, &controllerCount,
                                                                reply.Data(), reply.Capacity());
        slots = reply.Text();
        return status;
    }
    RPC_STATUS GetDriverRevision(LONG controllerCount, LONG& firstPort, std::u16string& driver) override {
        ReplyBuffer reply(nodeagent::kDriverRevisionChars, true);
        const RPC_STATUS status = nodeagent::GetDriverRevision(m_binding, kOrrin, controllerCount, &firstPort,
                                                               reply.Data(), reply.Capacity());
        driver = reply.Text();
        return status;
    }
    RPC_STATUS DetectStorageBox(LONG firstPort, std::u16string& box) override {
        ReplyBuffer reply(nodeagent::kStorageBoxChars, true);
        const RPC_STATUS status =
            nodeagent::DetectStorageBox(m_binding, kOrrin, firstPort, reply.Data(), reply.Capacity());
        box = reply.Text();
        return status;
    }
    // One call fills three buffers, and each out string is set from its buffer even when the call
    // fails.
    RPC_STATUS TestSharedDrives(std::u16string& summary, std::u16string& drives,
                                std::u16string& reserveRelease) override {
        ReplyBuffer summaryReply(nodeagent::kSharedDrivesSummaryChars, true);
        ReplyBuffer drivesReply(nodeagent::kSharedDrivesChars, true);
        ReplyBuffer reserveReply(nodeagent::kReserveReleaseChars, true);
        const RPC_STATUS status = nodeagent::TestSharedDrives(
            m_binding, m_otherNode.c_str(), summaryReply.Data(), summaryReply.Capacity(), drivesReply.Data(),
            drivesReply.Capacity(), reserveReply.Data(), reserveReply.Capacity());
        summary = summaryReply.Text();
        drives = drivesReply.Text();
        reserveRelease = reserveReply.Text();
        return status;
    }

private:
    handle_t m_binding;
    const std::u16string& m_otherNode;
};

} // namespace

void StorageStep(handle_t binding, const std::u16string& otherNode, LONG configuration, int node,
                 store::StagingArrays& staging) {
    // Without a staging slot for this node and category, nothing is fetched at all.
    store::ReportLines* target = staging.Lines(node, store::StagingArray::Storage);
    if (target == nullptr) {
        return;
    }
    if (configuration == kTessel || configuration == kMarden) {
        ReplyBuffer record(nodeagent::kStorageRecordChars, true);
        // An empty otherNode is a one-node run, and the agent gets a null name for it.
        const RPC_STATUS status =
            nodeagent::TestStorage(binding, otherNode.empty() ? nullptr : otherNode.c_str(), configuration,
                                   record.Data(), record.Capacity());
        const StorageReport report = TestStorageLines(status, record.Text(), configuration, node);
        *target = report.node;
        // Only node 2's report carries shared lines; an empty list leaves the staged shared lines
        // as they were.
        if (node == 2 && !report.shared.empty()) {
            staging.SharedStorage() = report.shared;
        }
        return;
    }
    // The Orrin two-node flag comes from whether another node was named.
    if (configuration == kOrrin) {
        OrrinOverRpc agent(binding, otherNode);
        *target = OrrinStorageLines(agent, !otherNode.empty(), node);
    }
}

} // namespace console::interpret
