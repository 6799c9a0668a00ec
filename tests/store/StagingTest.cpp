// The staging writers and the transfer of a run's staged lines into its document.
#include "console/store/StoreLine.h"
#include "console/store/TransferResults.h"

#include <gtest/gtest.h>

namespace {

using console::store::CMDIEXAMPLEDoc;
using console::store::ReportCategory;
using console::store::ReportLines;
using console::store::StagingArray;
using console::store::StagingArrays;

// Each case copies `before`, calls one of the three writers with the text "new", and compares the
// result with `after`, so the table spells out when each writer may resize the array to
// `expected`. IndexReset resizes only at index 0. It cuts {a,b,c} to two lines or grows an empty
// array to three, and it otherwise only grows the array far enough to hold the index. FlagReset
// resizes at any index when `reset` is set. TcpIp resizes at index 1, or at another index only
// when the array is empty, and never when `reset` is clear.
TEST(StoreLine, EachVariantSizesTheArrayOnlyWhenItsRuleSays) {
    enum class Variant { IndexReset, FlagReset, TcpIp };
    struct Case {
        const char* name;
        Variant variant;
        ReportLines before;
        std::size_t index;
        // The size a writer sets when its rule calls for resizing; a case whose rule keeps the
        // size ignores it.
        std::size_t expected;
        // Ignored by IndexReset, which takes no flag.
        bool reset;
        ReportLines after;
    };
    // Example, "beyond the end": {a} with index 3 and no resize grows with empty lines to index +
    // 1 = 4 lines, {a, "", "", new}, before the write.
    const Case cases[] = {
        {"index reset at 0 cuts", Variant::IndexReset, {u"a", u"b", u"c"}, 0, 2, false, {u"new", u"b"}},
        {"index reset at 0 grows", Variant::IndexReset, {}, 0, 3, false, {u"new", u"", u""}},
        {"index reset past 0 keeps",
         Variant::IndexReset,
         {u"a", u"b", u"c"},
         1,
         1,
         false,
         {u"a", u"new", u"c"}},
        {"beyond the end grows with empty lines",
         Variant::IndexReset,
         {u"a"},
         3,
         0,
         false,
         {u"a", u"", u"", u"new"}},
        {"flag reset at any index", Variant::FlagReset, {u"a", u"b", u"c"}, 1, 2, true, {u"a", u"new"}},
        {"flag clear keeps", Variant::FlagReset, {u"a", u"b", u"c"}, 0, 1, false, {u"new", u"b", u"c"}},
        {"tcp/ip reset at 1", Variant::TcpIp, {u"a", u"b", u"c"}, 1, 2, true, {u"a", u"new"}},
        {"tcp/ip reset elsewhere on a full array keeps",
         Variant::TcpIp,
         {u"a", u"b", u"c"},
         2,
         1,
         true,
         {u"a", u"b", u"new"}},
        {"tcp/ip reset elsewhere on an empty array sizes",
         Variant::TcpIp,
         {},
         0,
         3,
         true,
         {u"new", u"", u""}},
        {"tcp/ip flag clear never sizes",
         Variant::TcpIp,
         {u"a", u"b", u"c"},
         1,
         1,
         false,
         {u"a", u"new", u"c"}},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, since the table is const and each writer changes the array
        // in place.
        ReportLines lines = c.before;
        switch (c.variant) {
        case Variant::IndexReset:
            console::store::StoreLineIndexReset(lines, u"new", c.index, c.expected);
            break;
        case Variant::FlagReset:
            console::store::StoreLineFlagReset(lines, u"new", c.index, c.expected, c.reset);
            break;
        case Variant::TcpIp:
            console::store::StoreLineTcpIp(lines, u"new", c.index, c.expected, c.reset);
            break;
        }
        // The case name goes into the failure message, because one test runs all ten cases.
        EXPECT_EQ(lines, c.after) << c.name;
    }
}

// Only nodes 1 and 2 have staging storage: any other node number, negative ones included, gives
// nullptr from both Lines and NetStatus.
TEST(StagingArrays, ANodeOtherThanOneOrTwoHasNoArrays) {
    StagingArrays staging;
    EXPECT_EQ(staging.Lines(0, StagingArray::Header), nullptr);
    EXPECT_EQ(staging.Lines(3, StagingArray::Domain), nullptr);
    EXPECT_EQ(staging.NetStatus(-1), nullptr);
    EXPECT_NE(staging.Lines(2, StagingArray::SystemSoftware), nullptr);
}

// The document's TCP/IP lines are replaced, so "old" disappears. The new lines are the staged
// TCP/IP lines up to but not including the first "END", followed by the staged subnet-mask lines.
// An empty TCP/IP array also drops the masks. Both staging arrays are empty afterwards.
TEST(TransferResults, TcpIpStopsAtTheEndMarkerAndTakesTheSubnetMaskLines) {
    struct Case {
        const char* name;
        ReportLines tcpIp;
        ReportLines masks;
        ReportLines expected;
    };
    // Example, "marker": {PASS, TCP/IP, END, stale} is cut at END to {PASS, TCP/IP}, and {PASS,
    // mask} is appended, giving four lines.
    const Case cases[] = {
        {"marker",
         {u"PASS", u"TCP/IP", u"END", u"stale"},
         {u"PASS", u"mask"},
         {u"PASS", u"TCP/IP", u"PASS", u"mask"}},
        {"no marker", {u"PASS", u"TCP/IP"}, {u"FAIL", u"mask"}, {u"PASS", u"TCP/IP", u"FAIL", u"mask"}},
        {"first marker counts", {u"WARN", u"END", u"x", u"END"}, {}, {u"WARN"}},
        {"no lines drop the masks", {}, {u"PASS", u"mask"}, {}},
    };
    for (const Case& c : cases) {
        StagingArrays staging;
        *staging.Lines(1, StagingArray::TcpIp) = c.tcpIp;
        *staging.Lines(1, StagingArray::SubnetMask) = c.masks;
        CMDIEXAMPLEDoc document;
        document.Lines(1, ReportCategory::TcpIp) = {u"old"};
        // Configuration 0 and a node count of 1, so only node 1's arrays are moved; "FAIL" is the
        // text that marks a failure.
        console::store::TransferResults(0, 1, staging, u"FAIL", document);
        EXPECT_EQ(document.Lines(1, ReportCategory::TcpIp), c.expected) << c.name;
        EXPECT_TRUE(staging.Lines(1, StagingArray::TcpIp)->empty()) << c.name;
        EXPECT_TRUE(staging.Lines(1, StagingArray::SubnetMask)->empty()) << c.name;
    }
}

// Each node's storage lines are its own staged lines followed by the shared ones. When the shared
// lines start with the fail text, node 1's first line becomes that text as well, while node 2
// keeps its own. A node with no staged storage lines gets nothing, not even the shared lines.
TEST(TransferResults, SharedStorageLinesFollowEachNodesOwnAndAFailFailsNodeOne) {
    struct Case {
        const char* name;
        ReportLines node1;
        ReportLines node2;
        ReportLines shared;
        ReportLines expected1;
        ReportLines expected2;
    };
    // Example, the second case: node 1 {PASS, one} with shared {FAIL, shared} becomes {FAIL, one,
    // FAIL, shared}, while node 2 stays {PASS, two, FAIL, shared}.
    const Case cases[] = {
        {"both nodes",
         {u"PASS", u"one"},
         {u"PASS", u"two"},
         {u"PASS", u"shared"},
         {u"PASS", u"one", u"PASS", u"shared"},
         {u"PASS", u"two", u"PASS", u"shared"}},
        {"a failing shared test fails node 1",
         {u"PASS", u"one"},
         {u"PASS", u"two"},
         {u"FAIL", u"shared"},
         {u"FAIL", u"one", u"FAIL", u"shared"},
         {u"PASS", u"two", u"FAIL", u"shared"}},
        {"a node without lines gets none",
         {},
         {u"WARN", u"two"},
         {u"FAIL", u"shared"},
         {},
         {u"WARN", u"two", u"FAIL", u"shared"}},
    };
    for (const Case& c : cases) {
        StagingArrays staging;
        *staging.Lines(1, StagingArray::Storage) = c.node1;
        *staging.Lines(2, StagingArray::Storage) = c.node2;
        staging.SharedStorage() = c.shared;
        CMDIEXAMPLEDoc document;
        // A node count of 2, so both nodes take part.
        console::store::TransferResults(0, 2, staging, u"FAIL", document);
        EXPECT_EQ(document.Lines(1, ReportCategory::Storage), c.expected1) << c.name;
        EXPECT_EQ(document.Lines(2, ReportCategory::Storage), c.expected2) << c.name;
        // Unlike the per-node arrays, the shared lines are not emptied by the transfer.
        EXPECT_EQ(staging.SharedStorage(), c.shared) << c.name; // kept for the rest of the program
    }
}

// The transfer copies the configuration, the node count, each node's net status and every staged
// category into the document, and empties the staged arrays. The document's ping lines are not
// touched.
TEST(TransferResults, TheDocumentTakesTheRunsValuesAndKeepsItsPingLines) {
    StagingArrays staging;
    *staging.Lines(1, StagingArray::Header) = {u"PASS", u"Node 1  :M", u"Hostname  \"N1\" ", u""};
    *staging.Lines(2, StagingArray::Domain) = {u"FAIL", u"x"};
    *staging.Lines(2, StagingArray::AdapterSlot) = {u"PASS", u"slot"};
    *staging.Lines(1, StagingArray::SystemSoftware) = {u"WARN", u"os", u"no MSCS"};
    *staging.NetStatus(1) = u"PASS";
    *staging.NetStatus(2) = u"FAIL";
    CMDIEXAMPLEDoc document;
    document.Lines(1, ReportCategory::Ping) = {u"PASS", u"ping"};
    // Node 2 has no staged header, so this stale header must end up empty: the transfer overwrites
    // a category even with no lines.
    document.Lines(2, ReportCategory::Header) = {u"stale"};
    // Configuration 2 and a node count of 2; the two values are checked separately right below.
    console::store::TransferResults(2, 2, staging, u"FAIL", document);

    EXPECT_EQ(document.configuration, 2);
    EXPECT_EQ(document.nodeCount, 2);
    EXPECT_EQ(document.NetStatus(1), u"PASS");
    EXPECT_EQ(document.NetStatus(2), u"FAIL");
    EXPECT_EQ(document.Lines(1, ReportCategory::Header).size(), 4u);
    EXPECT_TRUE(document.Lines(2, ReportCategory::Header).empty());
    EXPECT_EQ(document.Lines(2, ReportCategory::Domain), (ReportLines{u"FAIL", u"x"}));
    EXPECT_EQ(document.Lines(2, ReportCategory::AdapterSlot), (ReportLines{u"PASS", u"slot"}));
    EXPECT_EQ(document.Lines(1, ReportCategory::SystemSoftware).size(), 3u);
    // Ping lines have no staging array, so they survive the transfer unchanged.
    EXPECT_EQ(document.Lines(1, ReportCategory::Ping), (ReportLines{u"PASS", u"ping"}));
    EXPECT_TRUE(staging.Lines(1, StagingArray::Header)->empty());
    EXPECT_TRUE(staging.Lines(2, StagingArray::Domain)->empty());
}

} // namespace
