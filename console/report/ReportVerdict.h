#pragma once
// The verdict of a node and of a whole report, as the pictures of the node item and of the
// configuration item show it: red when a counted category is missing or starts with "FAIL",
// yellow when one starts with "WARN", green otherwise. The counted categories are the header,
// adapter slots, TCP/IP, storage and system software; the domain and ping lists do not count.
#include "console/report/ReportSource.h"

namespace console::report {

// kImageRedLamp, kImageYellowLamp or kImageGreenLamp for one node's lines.
int NodeVerdictImage(const NodeReport& node);

// The same over the nodes of the run (node 1, or both for a node count of 2); green for any other
// node count.
int OverallVerdictImage(const ReportSource& source);

} // namespace console::report
