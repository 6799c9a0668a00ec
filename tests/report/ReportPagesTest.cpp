#include "console/report/ReportPages.h"

#include "platform/text/Utf16.h"
#include "tests/report/ReportFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using console::report::BuildReportTree;
using console::report::PageSize;
using console::report::PaginateReport;
using console::report::ReportPagesText;
using report_test::ReportSource;

ReportSource TwoNodesWithALongMessage() {
    ReportSource source = report_test::TwoPassingNodes();
    source.nodes[1].storage = {
        u"FAIL",  u"Storage Tests",
        u"FAIL",  u"Reserve/release test",
        u"MFAIL", u"The operation failure may be the result of drive not being attached to the controller."};
    return source;
}

std::string Text(const ReportSource& source, PageSize size) {
    return platform::ToUtf8(
        ReportPagesText(PaginateReport(BuildReportTree(report_test::ToDocument(source)), size)));
}

// The header fills the line, the configuration item appears only there, node 2's item follows two
// blank lines and each heading one, information items show four blanks for a status word, a text
// too long for its line (80 characters, status word and indent included) breaks at its last
// blank within it with the rest on a continuation line, and a page takes no item once fewer
// than six lines are left (a heading then opens page 2).
const std::string kTwoNodeReport =
    "Veltra Tarn - Veltra Dornhelm Cluster Tessel                             Page  1\n"
    "________________________________________________________________________________\n"
    "\n"
    "\n"
    "\n"
    "PASS     Node 1  :VELTRA V500\n"
    "              Hostname  \"NODE1\"\n"
    "\n"
    "PASS       Networking Tests.\n"
    "PASS          Detect PCI network adapter(s) slot number(s):\n"
    "              Veltra NIC 10/100 in slot 2\n"
    "PASS          Verify Network Domain.\n"
    "              TARNDOM\n"
    "PASS          TCP/IP\n"
    "PASS          Adapter 1\n"
    "              IP Address 10.0.0.1\n"
    "PASS          Ping 10.0.0.9\n"
    "\n"
    "PASS       Storage Tests\n"
    "PASS          Detect adapter\n"
    "              Found in slot 3\n"
    "\n"
    "PASS       System software (OS, MSC, ...) Tests.\n"
    "PASS          OS Version\n"
    "              Windows NT 4.0 Enterprise\n"
    "\n"
    "PASS       Microsoft Cluster Server (MSCS) Installation\n"
    "              MSCS is installed.\n"
    "              Cluster API appears to be functioning.\n"
    "              Cluster Name :TARNCLUS\n"
    "              4.0 (1381)\n"
    "              Cluster State: The Cluster Node is up.\n"
    "\n"
    "\n"
    "FAIL     Node 2  : VELTRA V500\n"
    "              Hostname  \"NODE2\"\n"
    "\n"
    "PASS       Networking Tests.\n"
    "PASS          Detect PCI network adapter(s) slot number(s):\n"
    "              Veltra NIC 10/100 in slot 2\n"
    "PASS          Verify Network Domain.\n"
    "              TARNDOM\n"
    "PASS          TCP/IP\n"
    "PASS          Adapter 1\n"
    "              IP Address 10.0.0.2\n"
    "PASS          Ping 10.0.0.9\n"
    "\n"
    "FAIL       Storage Tests\n"
    "FAIL          Reserve/release test\n"
    "FAIL          The operation failure may be the result of drive not being\n"
    "              attached to the controller.\n"
    "\n"
    "PASS       System software (OS, MSC, ...) Tests.\n"
    "PASS          OS Version\n"
    "              Windows NT 4.0 Enterprise\n"
    "\fVeltra Tarn - Veltra Dornhelm Cluster Tessel                             Page  2\n"
    "________________________________________________________________________________\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "PASS       Microsoft Cluster Server (MSCS) Installation\n"
    "              MSCS is installed.\n"
    "              Cluster API appears to be functioning.\n"
    "              Cluster Name :TARNCLUS\n"
    "              4.0 (1381)\n"
    "              Cluster State: The Cluster Node is up.\n";

TEST(ReportPages, TwoNodeReportAt80By60) {
    EXPECT_EQ(Text(TwoNodesWithALongMessage(), {80, 60}), kTwoNodeReport);
}

// Every page is built at once, so pages do not depend on the order they are rendered in; what
// matters is that each page keeps within its height, holds at least one item, and that no item is
// lost or printed twice at a page boundary, down to pages too short for the layout's free lines.
TEST(ReportPages, EveryItemIsPrintedOnceWhateverThePageHeight) {
    const auto tree = BuildReportTree(report_test::ToDocument(TwoNodesWithALongMessage()));
    const auto bodyLines = [](const std::vector<console::report::ReportPage>& pages) {
        std::vector<std::u16string> lines;
        for (const auto& page : pages) {
            for (std::size_t i = 2; i < page.size(); ++i) {
                if (page[i].find_first_not_of(u' ') != std::u16string::npos) {
                    lines.push_back(page[i]);
                }
            }
        }
        return lines;
    };
    const auto allOnOnePage = bodyLines(PaginateReport(tree, {80, 1000}));
    for (int height : {3, 8, 11, 12, 20, 33, 60}) {
        SCOPED_TRACE("lines per page " + std::to_string(height));
        const auto pages = PaginateReport(tree, {80, height});
        for (const auto& page : pages) {
            EXPECT_GT(bodyLines({page}).size(), 0U) << "a page without items";
            if (height >= 11) {
                EXPECT_LE(page.size(), static_cast<std::size_t>(height));
            }
        }
        EXPECT_EQ(bodyLines(pages), allOnOnePage);
        EXPECT_EQ(PaginateReport(tree, {80, height}), pages) << "paginating again gives other pages";
    }
}

TEST(ReportPages, ABreakWithoutBlanksCutsAtTheLinesRoom) {
    ReportSource source = report_test::TwoPassingNodes();
    source.nodeCount = 1;
    source.nodes[0].domain = {u"PASS", std::u16string(30, u'x')};
    const std::string text = Text(source, {40, 60});
    EXPECT_NE(text.find("              " + std::string(26, 'x') + "\n" + std::string(14, ' ') + "xxxx\n"),
              std::string::npos)
        << text;
}

// A text longer than two lines goes on over as many continuation lines as it needs, none past the
// page's width (its first line with the status word and indent neither), with every word kept.
TEST(ReportPages, ALongTextContinuesOnAsManyLinesAsItNeeds) {
    ReportSource source = report_test::TwoPassingNodes();
    source.nodeCount = 1;
    std::u16string message;
    for (int word = 0; word < 30; ++word) {
        message +=
            (word == 0 ? u"" : u" ") + std::u16string(u"word") + platform::ToUtf16(std::to_string(word));
    }
    source.nodes[0].domain = {u"PASS", message};
    const std::vector<console::report::ReportPage> pages =
        PaginateReport(BuildReportTree(report_test::ToDocument(source)), {40, 60});
    std::u16string joined;
    int continuations = 0;
    for (const std::u16string& line : pages.at(0)) {
        if (line.find(u"word0 ") != std::u16string::npos) {
            EXPECT_LE(line.size(), 40U) << platform::ToUtf8(line);
            joined = line.substr(line.find(u"word0"));
        } else if (!joined.empty() && line.starts_with(std::u16string(14, u' ') + u"word")) {
            EXPECT_LE(line.size(), 40U) << platform::ToUtf8(line);
            joined += u" " + line.substr(14);
            ++continuations;
        }
    }
    EXPECT_EQ(platform::ToUtf8(joined), platform::ToUtf8(message));
    EXPECT_GE(continuations, 2);
}

} // namespace
