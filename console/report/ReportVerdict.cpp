/*
 * Derives a verdict image from the first word of each counted category, for one node or for the
 * run's nodes. The first missing or failing list gives red at once; otherwise any warning gives
 * yellow, and green remains.
 */
#include "console/report/ReportVerdict.h"

#include "console/report/ReportImages.h"
#include "console/text/ConsoleString.h"
#include "resources/console/StringIds.h"

#include <algorithm>
#include <span>

namespace console::report {
namespace {

int VerdictImage(std::span<const NodeReport> nodes) {
    const std::u16string fail = ConsoleString(console_strings::kFail);
    const std::u16string warn = ConsoleString(console_strings::kWarn);
    bool warned = false;
    for (const NodeReport& node : nodes) {
        for (const ReportLines* lines :
             {&node.header, &node.adapterSlot, &node.storage, &node.systemSoftware, &node.tcpIp}) {
            // An empty list counts as a failure, just like one starting with FAIL.
            if (lines->empty() || lines->front() == fail) {
                return kImageRedLamp;
            }
            warned = warned || lines->front() == warn;
        }
    }
    return warned ? kImageYellowLamp : kImageGreenLamp;
}

} // namespace

int NodeVerdictImage(const NodeReport& node) {
    return VerdictImage(std::span(&node, 1));
}

int OverallVerdictImage(const ReportSource& source) {
    // Only counts of 1 and 2 fit the two stored nodes; any other count gives green without reading
    // the lines.
    if (source.nodeCount == 1 || source.nodeCount == 2) {
        return VerdictImage(std::span(source.nodes.data(), static_cast<std::size_t>(source.nodeCount)));
    }
    return kImageGreenLamp;
}

} // namespace console::report
