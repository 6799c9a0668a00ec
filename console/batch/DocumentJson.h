#pragma once
// A report as JSON: the configuration, its name, the node count, the overall verdict, and for
// node 1 and node 2 (also in a one-node report, then with empty lists) the NetStatus word, the
// node's verdict and its seven categories, every line exactly as stored. Verdicts are "PASS",
// "WARN" or "FAIL". Characters outside printable ASCII are written as \u escapes.
#include "console/store/CMDIEXAMPLEDoc.h"
#include "console/store/ReportVerdict.h"

#include <string>

namespace console::batch {

std::string DocumentJson(const store::CMDIEXAMPLEDoc& document, const std::u16string& configurationName,
                         const store::VerdictWords& words);

const char* VerdictName(store::Verdict verdict);

} // namespace console::batch
