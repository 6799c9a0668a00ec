/*
 * Moves a finished run from the staging arrays into a document for nodes 1 and 2 through three
 * helpers, each of which empties the node's staging array. Shared storage lines are appended to
 * both nodes' Storage and never cleared here; Ping is never touched.
 */
#include "console/store/TransferResults.h"

#include <algorithm>

namespace console::store {
namespace {

constexpr std::u16string_view kEndMarker = u"END";

// A non-empty staging array replaces the document's; an empty one leaves it empty.
void MoveLines(ReportLines& staged, ReportLines& target) {
    if (!staged.empty()) {
        target = std::move(staged);
    } else {
        target.clear();
    }
    // Leaves the moved-from array in a known empty state for the next run.
    staged.clear();
}

void MoveTcpIp(ReportLines& staged, ReportLines& subnetMasks, ReportLines& target) {
    target.clear();
    if (!staged.empty()) {
        // Without an END line `end` is staged.end(), so every line is kept.
        const auto end = std::find(staged.begin(), staged.end(), kEndMarker);
        target.assign(staged.begin(), end);
        // Subnet masks are appended only when the node has TCP/IP lines; they are cleared either
        // way.
        target.insert(target.end(), subnetMasks.begin(), subnetMasks.end());
    }
    staged.clear();
    subnetMasks.clear();
}

void MoveStorage(ReportLines& staged, const ReportLines& shared, ReportLines& target) {
    target.clear();
    if (!staged.empty()) {
        target = std::move(staged);
        // The shared lines are copied, not moved, because node 2's Storage needs them too.
        target.insert(target.end(), shared.begin(), shared.end());
    }
    staged.clear();
}

} // namespace

void TransferResults(LONG configuration, LONG nodeCount, StagingArrays& staging,
                     const std::u16string& failWord, CMDIEXAMPLEDoc& document) {
    document.configuration = configuration;
    document.nodeCount = nodeCount;
    for (const int node : {1, 2}) {
        // Dereferencing holds here because Lines returns null only for nodes other than 1 and 2.
        MoveLines(*staging.Lines(node, StagingArray::Header), document.Lines(node, ReportCategory::Header));
        MoveLines(*staging.Lines(node, StagingArray::AdapterSlot),
                  document.Lines(node, ReportCategory::AdapterSlot));
        MoveLines(*staging.Lines(node, StagingArray::Domain), document.Lines(node, ReportCategory::Domain));
        MoveLines(*staging.Lines(node, StagingArray::SystemSoftware),
                  document.Lines(node, ReportCategory::SystemSoftware));
        MoveTcpIp(*staging.Lines(node, StagingArray::TcpIp), *staging.Lines(node, StagingArray::SubnetMask),
                  document.Lines(node, ReportCategory::TcpIp));
        MoveStorage(*staging.Lines(node, StagingArray::Storage), staging.SharedStorage(),
                    document.Lines(node, ReportCategory::Storage));
        document.NetStatus(node) = *staging.NetStatus(node);
    }
    const ReportLines& shared = staging.SharedStorage();
    ReportLines& node1Storage = document.Lines(1, ReportCategory::Storage);
    // Example: shared lines starting with failWord turn node 1's Storage {"PASS", "disk"} into
    // {failWord, "disk"}; node 2's status word is left unchanged.
    if (!shared.empty() && shared.front() == failWord && !node1Storage.empty()) {
        node1Storage.front() = failWord;
    }
}

} // namespace console::store
