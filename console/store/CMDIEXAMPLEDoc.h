#pragma once
// The console's document: the report of one verification run, or of a saved report opened from
// its file. It holds the configuration, the fourteen line arrays (seven categories for each of
// two nodes), the node count and the networking verdict (NetStatus) of each node. The node count
// and the NetStatus words belong to the document, so that two open reports never share them.
// Free of any window toolkit: the batch run and the window both use it.
#include "console/store/ReportLines.h"
#include "platform/win32/WinTypes.h"

#include <array>
#include <string>

namespace console::store {

class CMDIEXAMPLEDoc {
public:
    // `node` is 1 or 2.
    ReportLines& Lines(int node, ReportCategory category);
    const ReportLines& Lines(int node, ReportCategory category) const;
    std::u16string& NetStatus(int node);
    const std::u16string& NetStatus(int node) const;

    LONG configuration = 0; // 0 Tessel, 1 Orrin, 2 Marden, 3 Kelby
    LONG nodeCount = 0;     // 1 or 2 after a run; as read from a file

    friend bool operator==(const CMDIEXAMPLEDoc&, const CMDIEXAMPLEDoc&) = default;

private:
    std::array<NodeCategories, kNodeCount> m_nodes;
    std::array<std::u16string, kNodeCount> m_netStatus;
};

} // namespace console::store
