#pragma once
// What the report is built from: a document's lines as the run stored them (per node seven
// categories of texts and a networking status word), its configuration and its node count.
#include "platform/win32/WinTypes.h"

#include <array>
#include <string>
#include <vector>

namespace console::report {

using ReportLines = std::vector<std::u16string>;

struct NodeReport {
    ReportLines header;
    ReportLines adapterSlot;
    ReportLines domain;
    ReportLines tcpIp;
    ReportLines ping;
    ReportLines storage;
    ReportLines systemSoftware;
    std::u16string netStatus;
};

struct ReportSource {
    LONG configuration = 0;
    LONG nodeCount = 0;
    std::array<NodeReport, 2> nodes;
};

} // namespace console::report
