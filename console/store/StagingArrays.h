#pragma once
// The lines of a run before they reach the document: per node the Header, Adapter slot, Domain,
// TCP/IP, subnet-mask, Storage and System software arrays and the node's NetStatus, and the
// shared storage lines common to both nodes. Each node worker writes only its own node's arrays;
// the shared storage lines are written by node 2's worker alone; no lock is needed.
#include "console/store/ReportLines.h"

#include <array>
#include <string>

namespace console::store {

enum class StagingArray : std::size_t {
    Header,
    AdapterSlot,
    Domain,
    TcpIp,
    SubnetMask,
    Storage,
    SystemSoftware,
};
inline constexpr std::size_t kStagingArrayCount = 7;

class StagingArrays {
public:
    // The node's array, or null for a node number other than 1 or 2 (which writes nothing).
    ReportLines* Lines(int node, StagingArray which);
    const ReportLines* Lines(int node, StagingArray which) const;
    // The node's NetStatus word, or null for another node number.
    std::u16string* NetStatus(int node);

    ReportLines& SharedStorage() { return m_sharedStorage; }
    const ReportLines& SharedStorage() const { return m_sharedStorage; }

private:
    std::array<std::array<ReportLines, kStagingArrayCount>, kNodeCount> m_nodes;
    std::array<std::u16string, kNodeCount> m_netStatus;
    ReportLines m_sharedStorage;
};

} // namespace console::store
