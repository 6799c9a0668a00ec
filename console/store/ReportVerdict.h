#pragma once
// The verdict the report gives a node and the whole configuration: FAIL when one of the node's
// Header, Adapter slot, Storage, System software or TCP/IP lists is empty or starts with the
// FAIL word, when its Domain list starts with it or when one of its pings failed; else WARN
// when one of those lists (Domain included) starts with the WARN word; else PASS. An empty
// Domain or Ping list does not count. The configuration's verdict takes both nodes' lists in a
// two-node report, node 1's in a one-node report, and is PASS for any other node count.
#include "console/store/CMDIEXAMPLEDoc.h"

#include <string>

namespace console::store {

enum class Verdict { Pass, Warn, Fail };

struct VerdictWords {
    std::u16string fail; // "FAIL"
    std::u16string warn; // "WARN"
};

Verdict NodeVerdict(const CMDIEXAMPLEDoc& document, int node, const VerdictWords& words);

// Whether one of the pings of a Ping list (pairs of a status word and an address) failed.
bool AnyPingFailed(const ReportLines& ping, const std::u16string& fail);
Verdict ConfigurationVerdict(const CMDIEXAMPLEDoc& document, const VerdictWords& words);

} // namespace console::store
