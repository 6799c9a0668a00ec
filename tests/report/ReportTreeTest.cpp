/*
 * Checks the item tree that BuildReportTree makes from a document. Each tree is flattened into an
 * indented outline and compared with expected text. The parameterised cases each start from two
 * passing nodes, edit them, and build the tree. Two separate tests cover lists cut short and the
 * picture on the networking heading.
 */
#include "console/report/ReportTree.h"

#include "platform/text/Utf16.h"
#include "tests/report/ReportFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

using console::report::BuildReportTree;
using console::report::ReportTree;
using report_test::ReportSource;

// Every item in tree order: its depth as indentation, its picture, "+" when expanded, its text.
std::string Outline(const ReportTree& tree) {
    // Example: an expanded item with picture 4 at depth 2 prints as four blanks, then "4+ ", then
    // its text.
    std::string outline;
    // walk is held in a std::function so the lambda can call itself for each child, going depth
    // first in the order Children returns.
    std::function<void(int, int)> walk = [&](int parent, int depth) {
        for (int item : tree.Children(parent)) {
            const auto& entry = tree.Items()[static_cast<std::size_t>(item)];
            outline += std::string(static_cast<std::size_t>(depth) * 2, ' ') + std::to_string(entry.image) +
                       (entry.expanded ? "+ " : "  ") + platform::ToUtf8(entry.text) + "\n";
            walk(item, depth + 1);
        }
    };
    // Starting from kTopLevel at depth 0 means the top heading and any ERROR items are printed
    // without indent.
    walk(ReportTree::kTopLevel, 0);
    return outline;
}

// The instantiation's last lambda turns name into the test's name, so each name must use only
// letters, digits and underscores.
struct TreeCase {
    const char* name;
    std::function<void(ReportSource&)> change;
    std::string expected;
};

// GoogleTest finds this printer by argument-dependent lookup. Failure messages then show the case
// name rather than the raw bytes of the std::function member.
void PrintTo(const TreeCase& treeCase, std::ostream* out) {
    *out << treeCase.name;
}

class ReportTreeShape : public testing::TestWithParam<TreeCase> {};

TEST_P(ReportTreeShape, IsBuiltFromTheDocument) {
    // Each case edits its own fresh copy, so no change carries over from one case to the next.
    ReportSource source = report_test::TwoPassingNodes();
    GetParam().change(source);
    EXPECT_EQ(Outline(BuildReportTree(report_test::ToDocument(source))), GetParam().expected);
}

// Holds node 1's subtree without the top heading, which each case puts in front. Adapter 1 and its
// IP address message sit side by side under TCP/IP. Ping sits under Networking Tests and is not
// expanded.
const std::string kNode1Passing = "4+ Node 1  :VELTRA V500\n"
                                  "  7  Hostname  \"NODE1\" \n"
                                  "  4+ Networking Tests.\n"
                                  "    4+ Detect PCI network adapter(s) slot number(s):\n"
                                  "      7  Veltra NIC 10/100 in slot 2\n"
                                  "    4+ Verify Network Domain.\n"
                                  "      7  TARNDOM\n"
                                  "    4+ TCP/IP\n"
                                  "      4  Adapter 1\n"
                                  "      7  IP Address 10.0.0.1\n"
                                  "    4  Ping 10.0.0.9\n"
                                  "  4+ Storage Tests\n"
                                  "    4+ Detect adapter\n"
                                  "      7  Found in slot 3\n"
                                  "  4+ System software (OS, MSC, ...) Tests.\n"
                                  "    4+ OS Version\n"
                                  "      7  Windows NT 4.0 Enterprise\n"
                                  "    4+ Microsoft Cluster Server (MSCS) Installation\n"
                                  "      7  MSCS is installed.\n"
                                  "      7  Cluster API appears to be functioning.\n"
                                  "      7  Cluster Name :TARNCLUS\n"
                                  "      7  4.0 (1381)\n"
                                  "      7  Cluster State: The Cluster Node is up.\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportTreeShape,
    testing::Values(TreeCase{"OneNodeRunLeavesNode2Out", [](ReportSource& s) { s.nodeCount = 1; },
                             "4  Veltra Dornhelm Cluster Tessel\n" + kNode1Passing},
                    TreeCase{"NodeWithoutAnswersShowsFourErrorsAndARedConfiguration",
                             [](ReportSource& s) {
                                 // With only one node counted, node 2's passing lines stay in the
                                 // document but are expected nowhere in the tree.
                                 s.nodeCount = 1;
                                 // Every list is empty. The expected tree replaces the node with
                                 // four ERROR items at the top level, and the heading and all four
                                 // items carry picture 3, as failures do.
                                 s.nodes[0] = {};
                             },
                             "3  Veltra Dornhelm Cluster Tessel\n"
                             "3  ERROR: Unable to perform Tests on Computer.\n"
                             "3  ERROR: Unable to perform Network Tests.\n"
                             "3  ERROR: Unable to perform Storage Tests.\n"
                             "3  ERROR: Unable to perform Administration Tests.\n"},
                    TreeCase{"TcpIpGroupNestsTheTestsAfterIt",
                             [](ReportSource& s) {
                                 s.nodeCount = 1;
                                 // AFAIL opens the Adapter 1 group, and the following pairs nest
                                 // inside it. IP Address and Gateway both end up under Adapter 1,
                                 // with the MFAIL and MPASS messages under each of them.
                                 s.nodes[0].tcpIp = {u"FAIL", u"TCP/IP",     u"AFAIL", u"Adapter 1",
                                                     u"FAIL", u"IP Address", u"MFAIL", u"0.0.0.0",
                                                     u"PASS", u"Gateway",    u"MPASS", u"10.0.0.254"};
                                 // A FAIL status word gives the Networking Tests heading picture
                                 // 3.
                                 s.nodes[0].netStatus = u"FAIL";
                                 // The categories cleared here produce no headings; only TCP/IP
                                 // remains under networking.
                                 s.nodes[0].adapterSlot.clear();
                                 s.nodes[0].domain.clear();
                                 s.nodes[0].ping.clear();
                                 // With only a status word and a title, Storage Tests shows as a
                                 // single item that is not expanded.
                                 s.nodes[0].storage = {u"FAIL", u"Storage Tests"};
                                 // Without any MSCS lines, the expected tree adds a "not
                                 // installed" message with picture 6 under an MSCS heading with
                                 // picture 5.
                                 s.nodes[0].systemSoftware = {u"FAIL", u"Windows NT 4.0 Server"};
                             },
                             "3  Veltra Dornhelm Cluster Tessel\n"
                             "3+ Node 1  :VELTRA V500\n"
                             "  7  Hostname  \"NODE1\" \n"
                             "  3+ Networking Tests.\n"
                             "    3+ TCP/IP\n"
                             "      3+ Adapter 1\n"
                             "        3+ IP Address\n"
                             "          6  0.0.0.0\n"
                             "        4+ Gateway\n"
                             "          7  10.0.0.254\n"
                             "  3  Storage Tests\n"
                             "  3+ System software (OS, MSC, ...) Tests.\n"
                             "    3+ OS Version\n"
                             "      6  Windows NT 4.0 Server\n"
                             "    5+ Microsoft Cluster Server (MSCS) Installation\n"
                             "      6  The Microsoft Cluster Server (MSCS) is not installed.\n"},
                    TreeCase{"NetworkingColourFollowsNetStatusNotTheSlotList",
                             [](ReportSource& s) {
                                 s.nodeCount = 1;
                                 // With an empty status word, the expected heading picture is 5.
                                 // The FAIL slot entry under it still shows 3, so the heading does
                                 // not follow its child.
                                 s.nodes[0].netStatus = u"";
                                 s.nodes[0].adapterSlot = {u"FAIL", u"No network adapter found"};
                                 s.nodes[0].tcpIp.clear();
                                 s.nodes[0].ping.clear();
                                 // Once storage and system software are empty, they turn into
                                 // top-level ERROR items while networking keeps its subtree.
                                 s.nodes[0].storage.clear();
                                 s.nodes[0].systemSoftware.clear();
                             },
                             "3  Veltra Dornhelm Cluster Tessel\n"
                             "3+ Node 1  :VELTRA V500\n"
                             "  7  Hostname  \"NODE1\" \n"
                             "  5+ Networking Tests.\n"
                             "    3+ Detect PCI network adapter(s) slot number(s):\n"
                             "      6  No network adapter found\n"
                             "    4+ Verify Network Domain.\n"
                             "      7  TARNDOM\n"
                             "3  ERROR: Unable to perform Storage Tests.\n"
                             "3  ERROR: Unable to perform Administration Tests.\n"},
                    TreeCase{"StorageGroupsStepBackToTheirCategory",
                             [](ReportSource& s) {
                                 s.nodeCount = 1;
                                 // Disk 2's AWARN opens a new group beside Disk 1 under Shared
                                 // drives rather than inside it. MWARN gives its message picture
                                 // 8.
                                 s.nodes[0].storage = {u"PASS",  u"Storage Tests", u"PASS",  u"Shared drives",
                                                       u"APASS", u"Disk 1",        u"MPASS", u"E: NTFS",
                                                       u"AWARN", u"Disk 2",        u"MWARN", u"F: FAT"};
                                 // The WARN status word and the last line about the Cluster Node
                                 // give pictures 5 and 8 on the expected system software and MSCS
                                 // items.
                                 s.nodes[0].systemSoftware = {u"WARN", u"Windows NT 4.0 Enterprise",
                                                              u"MSCS is installed.",
                                                              u"Cluster API appears to be functioning.",
                                                              u"Unable to obtain the Cluster Node."};
                                 // The domain is kept, so Networking Tests ends up with only the
                                 // domain check under it.
                                 s.nodes[0].adapterSlot.clear();
                                 s.nodes[0].tcpIp.clear();
                                 s.nodes[0].ping.clear();
                             },
                             "3  Veltra Dornhelm Cluster Tessel\n"
                             "3+ Node 1  :VELTRA V500\n"
                             "  7  Hostname  \"NODE1\" \n"
                             "  4+ Networking Tests.\n"
                             "    4+ Verify Network Domain.\n"
                             "      7  TARNDOM\n"
                             "  4+ Storage Tests\n"
                             "    4+ Shared drives\n"
                             "      4+ Disk 1\n"
                             "        7  E: NTFS\n"
                             "      5+ Disk 2\n"
                             "        8  F: FAT\n"
                             "  5+ System software (OS, MSC, ...) Tests.\n"
                             "    4+ OS Version\n"
                             "      7  Windows NT 4.0 Enterprise\n"
                             "    5+ Microsoft Cluster Server (MSCS) Installation\n"
                             "      7  MSCS is installed.\n"
                             "      7  Cluster API appears to be functioning.\n"
                             "      8  Unable to obtain the Cluster Node.\n"}),
    [](const testing::TestParamInfo<TreeCase>& param) { return param.param.name; });

// The lists are cut short: a header with only its status word, and a storage group tag with no
// text after it. Building the tree must still succeed.
TEST(ReportTree, ShortListsFromAFileGiveEmptyTextsNotACrash) {
    ReportSource source;
    source.nodeCount = 2;
    // With configuration 7, the expected top text is "Veltra Cluster" rather than the heading the
    // cases expect with configuration 0.
    source.configuration = 7;
    source.nodes[0].header = {u"FAIL"};
    source.nodes[0].tcpIp = {u"PASS"};
    source.nodes[0].storage = {u"PASS", u"Storage Tests", u"AFAIL"};
    source.nodes[0].systemSoftware = {u"PASS"};
    source.nodes[1].header = {u"PASS", u"Node 2  : X"};
    const ReportTree tree = BuildReportTree(report_test::ToDocument(source));
    EXPECT_EQ(platform::ToUtf8(tree.Items().front().text), "Veltra Cluster");
    EXPECT_EQ(tree.Items().front().image, 3);
}

// The networking heading's picture: the node's networking status word (adapter slots and
// domain), made worse by a TCP/IP check that failed or warned and by a ping that failed.
TEST(ReportTree, TheNetworkingHeadingShowsFailedTcpIpChecksAndPings) {
    // Each row pairs the inputs with the picture expected on the Networking Tests item.
    struct Case {
        const char16_t* netStatus;
        const char16_t* tcpIp;
        std::vector<std::u16string> ping;
        int image;
    };
    // Tracing the rows: a TCP/IP FAIL makes a PASS status word show 3, and a WARN makes it 5. A
    // failed second ping in the pair list also gives 3. A FAIL status word stays 3 even with a
    // TCP/IP WARN, so the worse result wins.
    const Case cases[] = {
        {u"PASS", u"PASS", {u"PASS", u"ping 10.0.0.9"}, 4},
        {u"PASS", u"FAIL", {u"PASS", u"ping 10.0.0.9"}, 3},
        {u"PASS", u"WARN", {u"PASS", u"ping 10.0.0.9"}, 5},
        {u"PASS", u"PASS", {u"PASS", u"ping 10.0.0.9", u"FAIL", u"ping 10.0.0.10"}, 3},
        {u"WARN", u"PASS", {}, 5},
        {u"FAIL", u"WARN", {u"PASS", u"ping 10.0.0.9"}, 3},
    };
    for (const Case& c : cases) {
        ReportSource source = report_test::TwoPassingNodes();
        source.nodeCount = 1;
        source.nodes[0].netStatus = c.netStatus;
        // Only the group's status word changes, leaving the Adapter 1 lines under it passing.
        source.nodes[0].tcpIp[0] = c.tcpIp;
        source.nodes[0].ping = c.ping;
        const ReportTree tree = BuildReportTree(report_test::ToDocument(source));
        const auto& items = tree.Items();
        // The heading is looked up by text because its position in Items depends on which
        // categories are present.
        const auto networking = std::find_if(
            items.begin(), items.end(), [](const auto& item) { return item.text == u"Networking Tests."; });
        // ASSERT ends the whole test at the first row that finds no heading.
        ASSERT_NE(networking, items.end());
        EXPECT_EQ(networking->image, c.image)
            << platform::ToUtf8(c.netStatus) << " " << platform::ToUtf8(c.tcpIp) << " " << c.ping.size() / 2
            << " pings";
    }
}

} // namespace
