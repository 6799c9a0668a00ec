#pragma once
// Documents for the report tests: a node whose every category passed, changed per case.
#include "console/store/CMDIEXAMPLEDoc.h"

#include <array>
#include <string>
#include <vector>

namespace report_test {

using ReportLines = std::vector<std::u16string>;

// A node's lines by category, as the cases change them.
struct NodeReport {
    ReportLines header;
    ReportLines adapterSlot;
    ReportLines domain;
    ReportLines tcpIp;
    ReportLines ping;
    ReportLines storage;
    ReportLines systemSoftware;
    std::u16string netStatus;
};

struct ReportSource {
    LONG configuration = 0;
    LONG nodeCount = 0;
    std::array<NodeReport, 2> nodes;
};

inline NodeReport PassingNode(int number) {
    // Any number other than 1 gives NODE2.
    const std::u16string name = number == 1 ? u"NODE1" : u"NODE2";
    NodeReport node;
    // Node 2's header line has a space after the colon, and the pages test expects "Node 2  :
    // VELTRA V500" to keep it. The hostname line ends in a blank, which the tree test's outline
    // also keeps.
    node.header = {u"PASS", (number == 1 ? u"Node 1  :" : u"Node 2  : ") + std::u16string(u"VELTRA V500"),
                   u"Hostname  \"" + name + u"\" ", u""};
    node.adapterSlot = {u"PASS", u"Veltra NIC 10/100 in slot 2"};
    node.domain = {u"PASS", u"TARNDOM"};
    // The list is read in pairs of a status word and a text. Here that is the TCP/IP group, then
    // Adapter 1, then an MPASS message under it.
    node.tcpIp = {u"PASS",      u"TCP/IP", u"PASS",
                  u"Adapter 1", u"MPASS",  u"IP Address 10.0.0." + name.substr(4)};
    node.ping = {u"PASS", u"Ping 10.0.0.9"};
    node.storage = {u"PASS", u"Storage Tests", u"PASS", u"Detect adapter", u"MPASS", u"Found in slot 3"};
    // Only the first entry is a status word. The rest are texts, followed by a trailing INFO
    // entry.
    node.systemSoftware = {u"PASS",
                           u"Windows NT 4.0 Enterprise",
                           u"MSCS is installed.",
                           u"Cluster API appears to be functioning.",
                           u"Cluster Name :TARNCLUS",
                           u"4.0 (1381)",
                           u"Cluster State: The Cluster Node is up.",
                           u"INFO"};
    node.netStatus = u"PASS";
    return node;
}

inline ReportSource TwoPassingNodes() {
    ReportSource source;
    source.configuration = 0;
    source.nodeCount = 2;
    source.nodes = {PassingNode(1), PassingNode(2)};
    return source;
}

inline console::store::CMDIEXAMPLEDoc ToDocument(const ReportSource& source) {
    using console::store::ReportCategory;
    console::store::CMDIEXAMPLEDoc document;
    document.configuration = source.configuration;
    document.nodeCount = source.nodeCount;
    // Both nodes are copied whatever nodeCount says. Lines and NetStatus take node numbers counted
    // from 1, while the array is indexed from 0.
    for (int node = 1; node <= 2; ++node) {
        const NodeReport& lines = source.nodes[static_cast<std::size_t>(node - 1)];
        document.Lines(node, ReportCategory::Header) = lines.header;
        document.Lines(node, ReportCategory::AdapterSlot) = lines.adapterSlot;
        document.Lines(node, ReportCategory::Domain) = lines.domain;
        document.Lines(node, ReportCategory::TcpIp) = lines.tcpIp;
        document.Lines(node, ReportCategory::Ping) = lines.ping;
        document.Lines(node, ReportCategory::Storage) = lines.storage;
        document.Lines(node, ReportCategory::SystemSoftware) = lines.systemSoftware;
        document.NetStatus(node) = lines.netStatus;
    }
    return document;
}

} // namespace report_test
