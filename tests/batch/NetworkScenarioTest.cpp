// The network scenario labs of labs/scenarios, each run as a two-node verification by vtarn
// --batch: the Adapter slot, Domain, TCP/IP and Ping categories of the saved report, line by
// line, for both nodes, from the computers' own hardware, security policy, ipconfig and ping.
#include "tests/batch/ScenarioLab.h"
#include "tests/interpret/LineTexts.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using console::store::CMDIEXAMPLEDoc;
using console::store::ReportCategory;
using interpret_test::Join;
using interpret_test::Lines;
using interpret_test::Utf8;

// The pieces of a TCP/IP category.
const std::string kAdapter = "3Com EtherLink XL Adapter";
const Lines kStatic{"PASS", "Static IP address."};
const Lines kDhcp{"FAIL", "Static IP address.", "MFAIL", "The IP address is not static."};
const std::string kEligibleText =
    "Eligible to be configured as a private communication link for the cluster.";
const Lines kEligible{"PASS", kEligibleText};
const std::string kNotSingleSubnet = "Not a single IP subnet. For this adapter to be configured as a private "
                                     "communication link, it must have a single IP subnet.";
const Lines kNotEligible{"WARN",  kEligibleText,   "MPASS", "WINS server is specified.",
                         "MPASS", kNotSingleSubnet};
const Lines kSubnetsApart{"APASS", "Verify subnet masks."};
const std::string kNotRunning =
    "TCP/IP is not running on the system, or there is a network configuration problem.";

Lines Heading(const std::string& status) {
    return {status, "TCP/IP configuration."};
}
Lines Address(const std::string& ip, const std::string& mask) {
    return {"MPASS", "IP Address " + ip, "MPASS", "Subnet Mask " + mask};
}
Lines SubnetFinding(const std::string& first, const std::string& second) {
    return {"AWARN", "Verify subnet masks.", "MWARN",
            "There may be a subnet problem with IP " + first + " and IP " + second};
}
Lines Answers(const std::string& address) {
    return {"PASS", "ping  " + address};
}
Lines Silent(const std::string& address) {
    return {"FAIL", "ping  " + address + " Ping unable to reach host."};
}

// A computer of the default lab: its client adapter with a gateway and a WINS server, its
// interconnect adapter without.
Lines DefaultTcpIp(int node) {
    const std::string n = std::to_string(node);
    return Join({Heading("PASS"),
                 {"APASS", kAdapter},
                 Address("10.10.1.1" + n, "255.255.255.0"),
                 kStatic,
                 kNotEligible,
                 {"APASS", kAdapter},
                 Address("192.168.100." + n, "255.255.255.0"),
                 kStatic,
                 kEligible,
                 kSubnetsApart});
}
Lines DefaultPings(int node) {
    const std::string other = std::to_string(3 - node);
    return Join({Answers("10.10.1.1" + other), Answers("192.168.100." + other)});
}

// The Adapter slot category of the default lab's computers: both EtherLink adapters, slots 1 and 2.
const Lines kDefaultSlots{"PASS", " 3Com EtherLink XL PCI Adapter: 1, 2"};

const Lines kOtherNodeNotInDomain{
    "FAIL", "Domain names do not match. The other node is not configured to join a domain."};

struct NodeNetwork {
    Lines tcpIp;
    Lines ping;
    Lines slots = kDefaultSlots;
    Lines domain = {"PASS", "TARNDOM"};
};

struct Scenario {
    const char* lab; // the folder under labs/scenarios
    NodeNetwork nodes[2];
};

void PrintTo(const Scenario& scenario, std::ostream* out) {
    *out << scenario.lab;
}

const Scenario kScenarios[] = {
    {"dhcp-with-gateway",
     {{Join({Heading("PASS"),
             {"APASS", kAdapter},
             Address("10.10.1.11", "255.255.255.0"),
             kDhcp,
             kNotEligible,
             {"APASS", kAdapter},
             Address("192.168.100.1", "255.255.255.0"),
             kStatic,
             kEligible,
             kSubnetsApart}),
       DefaultPings(1)},
      {Join({Heading("PASS"),
             {"APASS", kAdapter},
             Address("10.10.1.12", "255.255.255.0"),
             kDhcp,
             kNotEligible,
             {"APASS", kAdapter},
             Address("192.168.100.2", "255.255.255.0"),
             kStatic,
             kEligible,
             kSubnetsApart}),
       DefaultPings(2)}}},
    // Both nodes alike; node 1 leaves out the static-address and private-link lines from its first
    // failing adapter on, node 2 keeps them. The address 0.0.0.0 answers no ping.
    {"unset-address",
     {{Join({Heading("FAIL"),
             {"AFAIL", kAdapter, "MFAIL", "IP Address 0.0.0.0"},
             {"AFAIL", kAdapter, "MPASS", "IP Address 192.168.100.1", "MFAIL", "Subnet Mask 0.0.0.0"},
             SubnetFinding("0.0.0.0", "192.168.100.1")}),
       Join({Silent("0.0.0.0"), Answers("192.168.100.2")})},
      {Join({Heading("FAIL"),
             {"AFAIL", kAdapter, "MFAIL", "IP Address 0.0.0.0"},
             kDhcp,
             kEligible,
             {"AFAIL", kAdapter, "MPASS", "IP Address 192.168.100.2", "MFAIL", "Subnet Mask 0.0.0.0"},
             kStatic,
             kEligible,
             SubnetFinding("0.0.0.0", "192.168.100.2")}),
       Join({Silent("0.0.0.0"), Answers("192.168.100.1")})}}},
    {"subnet-overlap",
     {{Join({Heading("WARN"),
             {"APASS", kAdapter},
             Address("10.0.0.1", "255.0.0.0"),
             kStatic,
             kEligible,
             {"APASS", kAdapter},
             Address("10.1.0.1", "255.255.0.0"),
             kStatic,
             kEligible,
             SubnetFinding("10.0.0.1", "10.1.0.1")}),
       Join({Answers("10.0.0.2"), Answers("10.1.0.2")})},
      {Join({Heading("WARN"),
             {"APASS", kAdapter},
             Address("10.0.0.2", "255.0.0.0"),
             kStatic,
             kEligible,
             {"APASS", kAdapter},
             Address("10.1.0.2", "255.255.0.0"),
             kStatic,
             kEligible,
             SubnetFinding("10.0.0.2", "10.1.0.2")}),
       Join({Answers("10.0.0.1"), Answers("10.1.0.1")})}}},
    // One adapter: no subnet-mask lines at all. NODE1 is not on the interconnect.
    {"one-adapter-two-addresses",
     {{Join({Heading("PASS"),
             {"APASS", kAdapter},
             Address("10.10.1.11", "255.255.255.0"),
             Address("10.10.1.21", "255.255.255.0"),
             kStatic,
             kEligible}),
       Join({Answers("10.10.1.12"), Silent("192.168.100.2")})},
      {DefaultTcpIp(2), Join({Answers("10.10.1.11"), Answers("10.10.1.21")})}}},
    // Procedure 7 status 2 and 3: three lines each; without addresses neither node pings.
    {"tcpip-not-running-or-not-bound",
     {{{"FAIL", "TCP/IP configuration.", kNotRunning}, {}},
      {{"FAIL", "TCP/IP configuration.", "TCP/IP is not bound to any adapters."}, {}}}},
    // Procedure 7 status 1: node 1 has no addresses, so node 2 has none to ping.
    {"no-ipconfig-tool",
     {{{"FAIL", "TCP/IP configuration.", "Cannot find the \" \"ipconfig\" \" command.", kNotRunning}, {}},
      {DefaultTcpIp(2), {}}}},
    {"no-ping-tool",
     {{DefaultTcpIp(1), {"FAIL", "Cannot find the \"\"ping\"\" command."}},
      {DefaultTcpIp(2), DefaultPings(2)}}},
    // The Token Ring adapter follows the Ethernet ones in the report, with its own address and
    // gateway only; it is on no segment, so NODE2's ping of it goes unanswered.
    {"token-ring-between-ethernet",
     {{Join({Heading("PASS"),
             {"APASS", kAdapter},
             Address("10.10.1.11", "255.255.255.0"),
             kStatic,
             kEligible,
             {"APASS", kAdapter},
             Address("192.168.100.1", "255.255.255.0"),
             kStatic,
             kEligible,
             {"APASS", "IBM Token-Ring PCI Adapter"},
             Address("172.16.0.11", "255.255.0.0"),
             kStatic,
             {"WARN", kEligibleText, "MPASS", kNotSingleSubnet},
             kSubnetsApart}),
       DefaultPings(1)},
      {DefaultTcpIp(2), Join({Answers("10.10.1.11"), Answers("192.168.100.1"), Silent("172.16.0.11")})}}},
    // Procedure 5 status 3 (no health driver) and 2 (no network-class function at all).
    {"adapter-slots-unreadable-or-absent",
     {{DefaultTcpIp(1),
       DefaultPings(1),
       {"FAIL",
        "Failed to get slot number. Veltra System Management Driver is not installed or is not running."}},
      {DefaultTcpIp(2), DefaultPings(2), {"FAIL", "No PCI network class adapter found."}}}},
    // Procedure 5 status 1: an adapter of no known model, listed apart.
    {"other-network-adapter",
     {{DefaultTcpIp(1),
       DefaultPings(1),
       {"PASS", " 3Com EtherLink XL PCI Adapter: 1, 2", "Other PCI network class adapter(s) in slot: 4"}},
      {DefaultTcpIp(2), DefaultPings(2)}}},
    // Procedure 6: a domain name that differs in letter case only (result 4 on both nodes), a
    // workgroup member (2, and 5 for the other node), a policy that cannot be read (1, and 5).
    {"domain-mismatch",
     {{.tcpIp = DefaultTcpIp(1),
       .ping = DefaultPings(1),
       .domain = {"FAIL", "Domain names do not match. The other node domain name is .TarnDom"}},
      {.tcpIp = DefaultTcpIp(2),
       .ping = DefaultPings(2),
       .domain = {"FAIL", "Domain names do not match. The other node domain name is .TARNDOM"}}}},
    {"workgroup-member",
     {{.tcpIp = DefaultTcpIp(1),
       .ping = DefaultPings(1),
       .domain = {"FAIL", "This computer is not configured to join a domain."}},
      {.tcpIp = DefaultTcpIp(2), .ping = DefaultPings(2), .domain = kOtherNodeNotInDomain}}},
    {"domain-unreadable",
     {{.tcpIp = DefaultTcpIp(1),
       .ping = DefaultPings(1),
       .domain = {"FAIL", "Failed to get the domain information"}},
      {.tcpIp = DefaultTcpIp(2), .ping = DefaultPings(2), .domain = kOtherNodeNotInDomain}}},
    // ipconfig's output is longer than the agent's reply: five adapters arrive whole, the sixth is
    // cut (and left out), the seventh is missing. The three off the network answer no ping.
    {"many-adapters",
     {{Join({Heading("WARN"),
             {"WARN",
              "The agent returned only part of the TCP/IP configuration; the adapters after the last one "
              "listed were left out."},
             {"APASS", kAdapter},
             Address("10.10.1.11", "255.255.255.0"),
             kStatic,
             kNotEligible,
             {"APASS", kAdapter},
             Address("192.168.100.1", "255.255.255.0"),
             kStatic,
             kEligible,
             {"APASS", kAdapter},
             Address("10.20.3.11", "255.255.255.0"),
             kStatic,
             kEligible,
             {"APASS", kAdapter},
             Address("10.20.4.11", "255.255.255.0"),
             kStatic,
             kEligible,
             {"APASS", kAdapter},
             Address("10.20.5.11", "255.255.255.0"),
             kStatic,
             kEligible,
             kSubnetsApart}),
       DefaultPings(1)},
      {DefaultTcpIp(2), Join({Answers("10.10.1.11"), Answers("192.168.100.1"), Silent("10.20.3.11"),
                              Silent("10.20.4.11"), Silent("10.20.5.11")})}}},
};

class NetworkScenario : public testing::TestWithParam<Scenario> {};

TEST_P(NetworkScenario, GivesTheNetworkReportItsComputersCallFor) {
    const Scenario& scenario = GetParam();
    batchtest::ScenarioLab lab(std::string("scenarios/") + scenario.lab);
    // The network report does not depend on the kit; Kelby has no storage tests to wait for.
    const CMDIEXAMPLEDoc document = lab.Run("--config kelby --node NODE1 --node NODE2");
    for (int node = 1; node <= 2; ++node) {
        SCOPED_TRACE("node " + std::to_string(node));
        const NodeNetwork& expected = scenario.nodes[node - 1];
        EXPECT_EQ(Utf8(document.Lines(node, ReportCategory::TcpIp)), expected.tcpIp);
        EXPECT_EQ(Utf8(document.Lines(node, ReportCategory::Ping)), expected.ping);
        EXPECT_EQ(Utf8(document.Lines(node, ReportCategory::AdapterSlot)), expected.slots);
        EXPECT_EQ(Utf8(document.Lines(node, ReportCategory::Domain)), expected.domain);
        // The end marker closes the TCP/IP table in the run, never a category of the document.
        for (std::size_t category = 0; category < console::store::kCategoryCount; ++category) {
            for (const std::u16string& line : document.Lines(node, static_cast<ReportCategory>(category))) {
                EXPECT_NE(line, u"END") << "category " << category;
            }
        }
    }
}

std::string ScenarioName(const testing::TestParamInfo<Scenario>& info) {
    std::string name = info.param.lab;
    for (char& c : name) {
        c = c == '-' ? '_' : c;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Labs, NetworkScenario, testing::ValuesIn(kScenarios), ScenarioName);

} // namespace
