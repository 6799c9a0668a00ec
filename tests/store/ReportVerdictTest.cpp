// The verdict of a node and of the whole report: the worst first line of the node's Header,
// Adapter slot, Storage, System software and TCP/IP lists, an empty list counting as a failure,
// and of its Domain list and pings.
#include "console/store/ReportVerdict.h"

#include <gtest/gtest.h>

namespace {

using console::store::CMDIEXAMPLEDoc;
using console::store::ReportCategory;
using console::store::Verdict;

// Lines whose first word is neither of these two words count as passing, as the "INFO" case shows.
const console::store::VerdictWords kWords{u"FAIL", u"WARN"};

// Gives the node a passing first line in each of the five lists that fail when empty. Domain and
// Ping stay empty, and an empty Domain or Ping list passes.
void FillPassing(CMDIEXAMPLEDoc& document, int node) {
    for (const ReportCategory category :
         {ReportCategory::Header, ReportCategory::AdapterSlot, ReportCategory::Storage,
          ReportCategory::SystemSoftware, ReportCategory::TcpIp}) {
        document.Lines(node, category) = {u"PASS", u"text"};
    }
}

// Each case starts from a fully passing node and changes one list. With one node, the node verdict
// and the configuration verdict must be equal.
TEST(ReportVerdict, TheWorstJudgedListDecides) {
    struct Case {
        const char* name;
        ReportCategory category;
        console::store::ReportLines lines;
        Verdict expected;
    };
    // The ping cases show that every status line counts, not just the first one: a FAIL after a
    // PASS still fails.
    const Case cases[] = {
        {"all pass", ReportCategory::Header, {u"PASS"}, Verdict::Pass},
        {"a warning", ReportCategory::SystemSoftware, {u"WARN", u"x"}, Verdict::Warn},
        {"a failure", ReportCategory::TcpIp, {u"FAIL", u"x"}, Verdict::Fail},
        {"an empty list", ReportCategory::Storage, {}, Verdict::Fail},
        {"another first word passes", ReportCategory::AdapterSlot, {u"INFO"}, Verdict::Pass},
        // Nodes in different domains, or one that cannot reach the other, make no cluster.
        {"a failed domain check", ReportCategory::Domain, {u"FAIL", u"x"}, Verdict::Fail},
        {"a domain warning", ReportCategory::Domain, {u"WARN", u"x"}, Verdict::Warn},
        {"no domain lines", ReportCategory::Domain, {}, Verdict::Pass},
        {"a failed ping after one that answered",
         ReportCategory::Ping,
         {u"PASS", u"ping 10.0.0.2", u"FAIL", u"ping 10.0.0.3"},
         Verdict::Fail},
        {"every ping answered", ReportCategory::Ping, {u"PASS", u"ping 10.0.0.2"}, Verdict::Pass},
        {"nothing pinged", ReportCategory::Ping, {}, Verdict::Pass},
    };
    for (const Case& c : cases) {
        CMDIEXAMPLEDoc document;
        document.nodeCount = 1;
        FillPassing(document, 1);
        document.Lines(1, c.category) = c.lines;
        EXPECT_EQ(console::store::NodeVerdict(document, 1, kWords), c.expected) << c.name;
        EXPECT_EQ(console::store::ConfigurationVerdict(document, kWords), c.expected) << c.name;
    }
}

TEST(ReportVerdict, TheConfigurationTakesTheNodesOfItsNodeCount) {
    CMDIEXAMPLEDoc document;
    FillPassing(document, 1);
    // Node 2 has only a WARN Storage list, and its other four judged lists are empty, so node 2
    // fails.
    document.Lines(2, ReportCategory::Storage) = {u"WARN"}; // node 2 otherwise empty: fails
    struct Case {
        LONG nodeCount;
        Verdict expected;
    };
    // Counts 0 and 3 are both expected to pass even though node 2 fails, so only a count of 2
    // brings node 2 into the verdict.
    for (const Case c :
         {Case{1, Verdict::Pass}, Case{2, Verdict::Fail}, Case{0, Verdict::Pass}, Case{3, Verdict::Pass}}) {
        document.nodeCount = c.nodeCount;
        EXPECT_EQ(console::store::ConfigurationVerdict(document, kWords), c.expected) << c.nodeCount;
    }
    // Node 2 now passes except for a WARN Header, so the configuration warns while node 1 alone
    // still passes: the worst node decides.
    FillPassing(document, 2);
    document.Lines(2, ReportCategory::Header) = {u"WARN"};
    document.nodeCount = 2;
    EXPECT_EQ(console::store::ConfigurationVerdict(document, kWords), Verdict::Warn);
    EXPECT_EQ(console::store::NodeVerdict(document, 1, kWords), Verdict::Pass);
}

} // namespace
