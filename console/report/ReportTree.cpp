/*
 * Holds the report tree as a flat vector of items linked by parent index, and builds it from a
 * document's stored lines. BuildReportTree inserts the configuration item first, then
 * TreeBuilder::Node adds each node's header, networking, storage and system software items in that
 * order. Each step reads one category's list, whose element 0 is a status word and whose rest are
 * texts or word-text pairs. Expand marks an item only once it already has a child, so expansion
 * must follow insertion. VisibleOrder then walks the tree depth first through expanded items only.
 */
#include "console/report/ReportTree.h"

#include "console/report/ReportImages.h"
#include "console/store/ReportVerdict.h"
#include "console/text/ConfigurationName.h"
#include "console/text/ConsoleText.h"
#include "resources/console/StringIds.h"

#include <algorithm>

namespace console::report {

int ReportTree::Insert(int parent, std::u16string text, int image) {
    // Items are never removed, so an index returned here stays valid for the tree's whole life.
    // The parent index is stored as given.
    m_items.push_back({std::move(text), image, parent, false});
    return static_cast<int>(m_items.size()) - 1;
}

void ReportTree::Expand(int item) {
    if (item == kTopLevel) {
        return;
    }
    // Scans every item for a child, so expanding an item before any child is inserted leaves it
    // collapsed. This is why Add expands the parent after inserting, not before.
    for (const ReportItem& candidate : m_items) {
        if (candidate.parent == item) {
            m_items[static_cast<std::size_t>(item)].expanded = true;
            return;
        }
    }
}

std::vector<int> ReportTree::Children(int item) const {
    std::vector<int> children;
    // Children come back in insertion order, because indices only grow with each Insert.
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].parent == item) {
            children.push_back(static_cast<int>(i));
        }
    }
    return children;
}

int ReportTree::Depth(int item) const {
    int depth = 0;
    // Counts parent links up to the top level: a node item has depth 0 and its category heading
    // has depth 1. at() throws for an out-of-range item.
    for (int parent = m_items.at(static_cast<std::size_t>(item)).parent; parent != kTopLevel;
         parent = m_items[static_cast<std::size_t>(parent)].parent) {
        ++depth;
    }
    return depth;
}

std::vector<int> ReportTree::VisibleOrder() const {
    std::vector<int> order;
    // Depth first; a stack of the siblings still to visit, the next one on top.
    std::vector<int> pending = Children(kTopLevel);
    // Reversed so that the first top-level item sits at the back of the stack and is popped first.
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
        const int item = pending.back();
        pending.pop_back();
        order.push_back(item);
        if (m_items[static_cast<std::size_t>(item)].expanded) {
            std::vector<int> children = Children(item);
            // Pushed in reverse, so the first child is visited next, ahead of the item's later
            // siblings. For example, children 5 and 6 are pushed as 6, 5, and 5 pops first.
            pending.insert(pending.end(), children.rbegin(), children.rend());
        }
    }
    return order;
}

namespace {

using store::ReportCategory;
using store::ReportLines;

// Lists read from a document file may be shorter than their status word promises; a missing
// entry reads as an empty text.
const std::u16string& Entry(const ReportLines& lines, std::size_t index) {
    static const std::u16string kMissing;
    return index < lines.size() ? lines[index] : kMissing;
}

class TreeBuilder {
public:
    // The PASS and FAIL texts are read once. m_words pairs FAIL with WARN for the store's verdict
    // functions.
    TreeBuilder(ReportTree& tree, const store::CMDIEXAMPLEDoc& document)
        : m_tree(tree), m_document(document), m_pass(ConsoleText(console_strings::kPass)),
          m_fail(ConsoleText(console_strings::kFail)), m_words{m_fail, ConsoleText(console_strings::kWarn)} {}

    int ConfigurationImage() const { return VerdictImage(store::ConfigurationVerdict(m_document, m_words)); }

    // The three category steps take the node item from Header, which may be the top level; in that
    // case their items sit at the top level.
    void Node(int node) {
        const int nodeItem = Header(node);
        Networking(nodeItem, node);
        Storage(nodeItem, Lines(node, ReportCategory::Storage));
        SystemSoftware(nodeItem, Lines(node, ReportCategory::SystemSoftware));
    }

private:
    // Inserts an item and, as after most insertions, expands its parent.
    int Add(int parent, const std::u16string& text, int image) {
        const int item = m_tree.Insert(parent, text, image);
        m_tree.Expand(parent);
        return item;
    }
    int AddText(int parent, UINT textId, int image) { return Add(parent, ConsoleText(textId), image); }
    // Error items always go to the top level with a red lamp, whatever node they concern.
    void Error(UINT textId) { AddText(ReportTree::kTopLevel, textId, kImageRedLamp); }

    const ReportLines& Lines(int node, ReportCategory category) const {
        return m_document.Lines(node, category);
    }

    static int VerdictImage(store::Verdict verdict) {
        switch (verdict) {
        case store::Verdict::Fail:
            return kImageRedLamp;
        case store::Verdict::Warn:
            return kImageYellowLamp;
        // Any verdict other than Fail or Warn shows green.
        default:
            return kImageGreenLamp;
        }
    }

    // The node item, or the top level when the header gives none.
    int Header(int node) {
        const ReportLines& header = Lines(node, ReportCategory::Header);
        if (header.empty()) {
            Error(console_strings::kComputerTestsFailed);
            return ReportTree::kTopLevel;
        }
        // In a passing header, element 1 names the node and element 2 is an information line. The
        // lamp comes from the node's whole verdict, not from this word.
        if (header[0] == m_pass) {
            const int nodeItem = Add(ReportTree::kTopLevel, Entry(header, 1),
                                     VerdictImage(store::NodeVerdict(m_document, node, m_words)));
            Add(nodeItem, Entry(header, 2), kImageInfoMessage);
            return nodeItem;
        }
        // A failing header is red whatever the other categories say, and it carries element 3 as a
        // failure message.
        if (header[0] == m_fail) {
            const int nodeItem = Add(ReportTree::kTopLevel, Entry(header, 1), kImageRedLamp);
            Add(nodeItem, Entry(header, 2), kImageInfoMessage);
            Add(nodeItem, Entry(header, 3), kImageFailMessage);
            return nodeItem;
        }
        // Any other first word adds nothing, and the node's categories then hang at the top level.
        return ReportTree::kTopLevel;
    }

    int LampOf(const std::u16string& word) const {
        if (word == m_pass) {
            return kImageGreenLamp;
        }
        // Every word other than PASS or FAIL, an empty one included, gives the yellow lamp.
        return word == m_fail ? kImageRedLamp : kImageYellowLamp;
    }

    // The node's networking status word sums up its adapter slots and domain; a TCP/IP check or a
    // ping that failed (or a TCP/IP warning) shows on the heading too, which would pass otherwise.
    int NetworkingLamp(int node) const {
        const auto verdictOf = [this](const std::u16string& word) {
            return word == m_pass ? store::Verdict::Pass
                                  : (word == m_fail ? store::Verdict::Fail : store::Verdict::Warn);
        };
        store::Verdict verdict = verdictOf(m_document.NetStatus(node));
        const ReportLines& tcpIp = Lines(node, ReportCategory::TcpIp);
        // Only the TCP/IP list's first word joins the net status. A failed ping then forces Fail,
        // whatever came before it.
        if (!tcpIp.empty()) {
            verdict = std::max(verdict, verdictOf(tcpIp[0]));
        }
        if (store::AnyPingFailed(Lines(node, ReportCategory::Ping), m_fail)) {
            verdict = store::Verdict::Fail;
        }
        return VerdictImage(verdict);
    }

    void Networking(int nodeItem, int node) {
        const ReportLines& domain = Lines(node, ReportCategory::Domain);
        const ReportLines& tcpIp = Lines(node, ReportCategory::TcpIp);
        const ReportLines& ping = Lines(node, ReportCategory::Ping);
        // The networking group is reported missing only when all three lists are empty; adapter
        // slots alone do not count.
        if (domain.empty() && tcpIp.empty() && ping.empty()) {
            Error(console_strings::kNetworkTestsFailed);
            return;
        }
        const int networking = AddText(nodeItem, console_strings::kNetworkingTests, NetworkingLamp(node));
        HeadedList(networking, console_strings::kDetectNicSlots, Lines(node, ReportCategory::AdapterSlot));
        HeadedList(networking, console_strings::kVerifyNetworkDomain, domain);
        TcpIp(networking, tcpIp);
        Ping(networking, ping);
    }

    // A heading with the list's entries under it, green with information items for "PASS", red
    // with failure items for "FAIL"; nothing for any other word.
    void HeadedList(int parent, UINT headingId, const ReportLines& lines) {
        if (lines.empty() || (lines[0] != m_pass && lines[0] != m_fail)) {
            return;
        }
        const bool passed = lines[0] == m_pass;
        const int heading = AddText(parent, headingId, passed ? kImageGreenLamp : kImageRedLamp);
        for (std::size_t i = 1; i < lines.size(); ++i) {
            Add(heading, lines[i], passed ? kImageInfoMessage : kImageFailMessage);
        }
    }

    // The TCP/IP item, then its pairs: a group word opens a group under the TCP/IP item; a lamp
    // word goes under the open group and becomes the parent of the messages after it.
    void TcpIp(int networking, const ReportLines& lines) {
        if (lines.empty()) {
            return;
        }
        // Element 0 is the TCP/IP item's lamp word and element 1 its text; the word-text pairs
        // start at index 2.
        const int tcpIp = m_tree.Insert(networking, Entry(lines, 1), LampOf(lines[0]));
        // Right after insertion the TCP/IP item has no children, so expanding it does nothing yet.
        // A failing one expands the networking heading instead, which already holds it.
        m_tree.Expand(lines[0] == m_pass ? tcpIp : networking);
        int parent = tcpIp;
        int group = ReportTree::kTopLevel;
        // Steps over word-text pairs from index 2, and a trailing word without its text is
        // skipped. With 7 entries the pairs are 2-3 and 4-5, and entry 6 is ignored.
        for (std::size_t i = 2; i + 1 < lines.size(); i += 2) {
            const int code = StatusCode(lines[i]);
            const std::u16string& text = lines[i + 1];
            if (code >= 13) {
                const int before = parent;
                // A group always opens directly under the TCP/IP item. Expanding the previous
                // parent expands the TCP/IP item here only when it was that parent; the group
                // itself opens once something is added under it.
                group = m_tree.Insert(tcpIp, text, code - 10);
                m_tree.Expand(before);
                parent = group;
            } else if (code <= kImageYellowLamp && group != ReportTree::kTopLevel) {
                // A lamp word after a group goes under the group and becomes the parent of the
                // messages that follow. Before any group, it falls to the else branch as a plain
                // child of the current parent.
                parent = Add(group, text, code);
            } else {
                Add(parent, text, code);
            }
        }
    }

    // Pairs of "PASS" or "FAIL" and a text; any other word is passed over alone.
    void Ping(int networking, const ReportLines& lines) {
        for (std::size_t i = 0; i < lines.size();) {
            // A PASS or FAIL word with no text after it is skipped; for example FAIL, x, junk,
            // PASS, y gives two items.
            if ((lines[i] == m_pass || lines[i] == m_fail) && i + 1 < lines.size()) {
                Add(networking, lines[i + 1], LampOf(lines[i]));
                i += 2;
            } else {
                ++i;
            }
        }
    }

    // The storage item, its categories (lamp words), their messages, and groups that nest under
    // the category before them; a group after a group steps back to that category.
    void Storage(int nodeItem, const ReportLines& lines) {
        if (lines.empty()) {
            Error(console_strings::kStorageTestsFailed);
            return;
        }
        // A list holding only the status word still adds a storage item, with an empty text.
        const int storage = Add(nodeItem, Entry(lines, 1), LampOf(lines[0]));
        int current = storage;
        int lastCategory = storage;
        int lastGroup = ReportTree::kTopLevel;
        for (std::size_t i = 2; i + 1 < lines.size(); i += 2) {
            const int code = StatusCode(lines[i]);
            const std::u16string& text = lines[i + 1];
            if (code >= 13) {
                // current equals lastGroup only when no category has opened since the last group.
                // Consecutive groups therefore become siblings under that category instead of
                // nesting.
                if (current == lastGroup) {
                    current = lastCategory;
                }
                // Before any category, lastCategory is the storage item, so an early group goes
                // directly under storage.
                current = Add(current, text, code - 10);
                lastGroup = current;
            } else if (code <= kImageYellowLamp) {
                // A category always sits directly under the storage item and becomes where the
                // next messages and groups go.
                current = Add(storage, text, code);
                lastCategory = current;
            } else {
                // A message goes under whatever opened last: the storage item, a category or a
                // group.
                Add(current, text, code);
            }
        }
    }

    void SystemSoftware(int nodeItem, const ReportLines& lines) {
        if (lines.empty()) {
            Error(console_strings::kAdministrationTestsFailed);
            return;
        }
        const std::size_t count = lines.size();
        if (lines[0] == m_pass) {
            const int system = AddText(nodeItem, console_strings::kSystemSoftwareTests, kImageGreenLamp);
            const int os = AddText(system, console_strings::kOsVersion, kImageGreenLamp);
            Add(os, Entry(lines, 1), kImageInfoMessage);
            const int cluster = AddText(system, console_strings::kMscsInstallation, kImageGreenLamp);
            // Elements 2 through count-3 become cluster information items; with 8 entries that is
            // 2 to 5, then 6 is the node state and 7 its flag.
            for (std::size_t i = 2; i + 3 <= count; ++i) {
                Add(cluster, lines[i], kImageInfoMessage);
            }
            // The node state, with "INFO" after it when the node is up.
            if (count > 6) {
                // Entry gives an empty text when element 7 is missing, so a 7-entry list marks the
                // state as a warning.
                const bool up = Entry(lines, 7) == ConsoleText(console_strings::kInfo);
                Add(cluster, lines[6], up ? kImageInfoMessage : kImageWarnMessage);
            }
            return;
        }
        // Any first word other than PASS lands here. FAIL turns the headings red; any other word
        // gives yellow with a green OS heading.
        const bool failed = lines[0] == m_fail;
        const int system = AddText(nodeItem, console_strings::kSystemSoftwareTests,
                                   failed ? kImageRedLamp : kImageYellowLamp);
        const int os = AddText(system, console_strings::kOsVersion, failed ? kImageRedLamp : kImageGreenLamp);
        Add(os, Entry(lines, 1), failed ? kImageFailMessage : kImageInfoMessage);
        const int cluster = AddText(system, console_strings::kMscsInstallation, kImageYellowLamp);
        // The cluster's messages depend on the list's length alone; a count of 1 or more than 5
        // adds none.
        switch (count) {
        case 2:
            AddText(cluster, console_strings::kMscsNotInstalled, kImageFailMessage);
            break;
        case 3:
            Add(cluster, lines[2], kImageInfoMessage);
            break;
        case 4:
            Add(cluster, lines[2], kImageInfoMessage);
            Add(cluster, lines[3], kImageFailMessage);
            break;
        case 5:
            Add(cluster, lines[2], kImageInfoMessage);
            Add(cluster, lines[3], kImageInfoMessage);
            Add(cluster, lines[4], kImageWarnMessage);
            break;
        default:
            break;
        }
    }

    ReportTree& m_tree;
    const store::CMDIEXAMPLEDoc& m_document;
    const std::u16string m_pass;
    const std::u16string m_fail;
    const store::VerdictWords m_words;
};

} // namespace

ReportTree BuildReportTree(const store::CMDIEXAMPLEDoc& document) {
    ReportTree tree;
    TreeBuilder builder(tree, document);
    // Inserted first, the configuration item is item 0 and the first top-level child. It never
    // gets children, so each node stays a separate top-level item.
    tree.Insert(ReportTree::kTopLevel, ConfigurationName(document.configuration),
                builder.ConfigurationImage());
    builder.Node(1);
    // Node 2 is built only for a count above 1, and any larger count still builds just nodes 1 and
    // 2.
    if (document.nodeCount > 1) {
        builder.Node(2);
    }
    return tree;
}

} // namespace console::report
