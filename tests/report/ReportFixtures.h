#pragma once
// Documents for the report tests: a node whose every category passed, changed per case.
#include "console/report/ReportSource.h"

#include <string>

namespace report_test {

inline console::report::NodeReport PassingNode(int number) {
    const std::u16string name = number == 1 ? u"NODE1" : u"NODE2";
    console::report::NodeReport node;
    node.header = {u"PASS", (number == 1 ? u"Node 1  :" : u"Node 2  : ") + std::u16string(u"VELTRA V500"),
                   u"Hostname  \"" + name + u"\" ", u""};
    node.adapterSlot = {u"PASS", u"Veltra NIC 10/100 in slot 2"};
    node.domain = {u"PASS", u"TARNDOM"};
    node.tcpIp = {u"PASS",      u"TCP/IP", u"PASS",
                  u"Adapter 1", u"MPASS",  u"IP Address 10.0.0." + name.substr(4)};
    node.ping = {u"PASS", u"Ping 10.0.0.9"};
    node.storage = {u"PASS", u"Storage Tests", u"PASS", u"Detect adapter", u"MPASS", u"Found in slot 3"};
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

inline console::report::ReportSource TwoPassingNodes() {
    console::report::ReportSource source;
    source.configuration = 0;
    source.nodeCount = 2;
    source.nodes = {PassingNode(1), PassingNode(2)};
    return source;
}

} // namespace report_test
