#include "console/store/ReportVerdict.h"

#include <algorithm>
#include <array>

namespace console::store {
namespace {

constexpr std::array<ReportCategory, 5> kJudgedCategories = {
    ReportCategory::Header,         ReportCategory::AdapterSlot, ReportCategory::Storage,
    ReportCategory::SystemSoftware, ReportCategory::TcpIp,
};

} // namespace

Verdict NodeVerdict(const CMDIEXAMPLEDoc& document, int node, const VerdictWords& words) {
    Verdict verdict = Verdict::Pass;
    for (const ReportCategory category : kJudgedCategories) {
        const ReportLines& lines = document.Lines(node, category);
        if (lines.empty() || lines.front() == words.fail) {
            return Verdict::Fail;
        }
        if (lines.front() == words.warn) {
            verdict = Verdict::Warn;
        }
    }
    // Two nodes in different domains, or a node that cannot reach the other's addresses, cannot
    // form the cluster either. Neither list counts when empty: a node without network results
    // fails by its other lists, and a one-node run pings nothing.
    const ReportLines& domain = document.Lines(node, ReportCategory::Domain);
    if (!domain.empty() && domain.front() == words.fail) {
        return Verdict::Fail;
    }
    if (AnyPingFailed(document.Lines(node, ReportCategory::Ping), words.fail)) {
        return Verdict::Fail;
    }
    if (!domain.empty() && domain.front() == words.warn) {
        verdict = Verdict::Warn;
    }
    return verdict;
}

bool AnyPingFailed(const ReportLines& ping, const std::u16string& fail) {
    for (std::size_t word = 0; word < ping.size(); word += 2) {
        if (ping[word] == fail) {
            return true;
        }
    }
    return false;
}

Verdict ConfigurationVerdict(const CMDIEXAMPLEDoc& document, const VerdictWords& words) {
    if (document.nodeCount != 1 && document.nodeCount != 2) {
        return Verdict::Pass;
    }
    Verdict verdict = Verdict::Pass;
    for (int node = 1; node <= document.nodeCount; ++node) {
        verdict = std::max(verdict, NodeVerdict(document, node, words));
    }
    return verdict;
}

} // namespace console::store
