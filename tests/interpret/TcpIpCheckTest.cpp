/*
 * Tests TcpIpLines, which turns the ipconfig procedure's status, text, reported length and node
 * into category lines, subnet-comparison lines and a parsed adapter table. Check builds the text
 * from AdapterText descriptions with IpConfigText and passes its full length. The cases cover the
 * fixed lines for failing statuses, each adapter's address, static, private-link and subnet lines,
 * and the comparison of masks across adapters. They also cover the order of Token Ring and
 * Ethernet adapters, the table's size limits, and how a reported length that differs from the text
 * is handled.
 */
#include "console/interpret/TcpIpCheck.h"

#include "platform/text/Utf16.h"
#include "tests/interpret/IpConfigText.h"
#include "tests/interpret/LineTexts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using console::interpret::kIpConfigCapacity;
using console::interpret::TcpIpLines;
using console::interpret::TcpIpReport;
using interpret_test::AdapterText;
using interpret_test::IpConfigText;

// Node 2 is the default because node 1 drops the static and eligibility pairs. The length passed
// is the whole text, so nothing is cut.
TcpIpReport Check(const std::vector<AdapterText>& adapters, int node = 2) {
    const std::u16string text = IpConfigText(adapters);
    return TcpIpLines(0, text, static_cast<LONG>(text.size()), node);
}

using interpret_test::Join;
using interpret_test::Lines;
using interpret_test::Utf8;

// The pair expected after the address lines of each static adapter without a gateway, on node 2.
const Lines kStaticAndEligible{"PASS", "Static IP address.", "PASS",
                               "Eligible to be configured as a private communication link for the cluster."};

TEST(TcpIpCheck, FailingCallsGiveTheirFixedLines) {
    // Statuses 1 and 1722 share one text, including its odd quoting. 2 and 3 have their own texts,
    // and no failing status gives subnet lines.
    const struct {
        RPC_STATUS status;
        Lines expected;
    } cases[] = {
        {2,
         {"FAIL", "TCP/IP configuration.",
          "TCP/IP is not running on the system, or there is a network configuration problem."}},
        {3, {"FAIL", "TCP/IP configuration.", "TCP/IP is not bound to any adapters."}},
        {1,
         {"FAIL", "TCP/IP configuration.", "Cannot find the \" \"ipconfig\" \" command.",
          "TCP/IP is not running on the system, or there is a network configuration problem."}},
        {1722,
         {"FAIL", "TCP/IP configuration.", "Cannot find the \" \"ipconfig\" \" command.",
          "TCP/IP is not running on the system, or there is a network configuration problem."}},
    };
    for (const auto& c : cases) {
        const TcpIpReport report = TcpIpLines(c.status, u"", 0, 1);
        EXPECT_EQ(Utf8(report.lines), c.expected) << "status " << c.status;
        EXPECT_TRUE(report.subnetLines.empty());
    }
    // Status 0 with text that holds no adapter header gives the same lines as status 3.
    EXPECT_EQ(Utf8(TcpIpLines(0, u"no adapters here", 16, 1).lines),
              (Lines{"FAIL", "TCP/IP configuration.", "TCP/IP is not bound to any adapters."}));
}

TEST(TcpIpCheck, OneStaticAdapterPasses) {
    EXPECT_EQ(Utf8(Check({AdapterText{}}).lines),
              Join({{"PASS", "TCP/IP configuration.", "APASS", "Veltra Fast Ethernet Adapter", "MPASS",
                     "IP Address 10.0.0.1", "MPASS", "Subnet Mask 255.0.0.0"},
                    kStaticAndEligible,
                    {"END"}}));
}

TEST(TcpIpCheck, DhcpWithGatewayAndWinsIsNeitherStaticNorASingleSubnet) {
    AdapterText adapter;
    adapter.dhcp = true;
    adapter.gateway = "10.0.0.254";
    adapter.secondaryWins = "10.0.0.10"; // the primary line holds no digit: the secondary counts
    // DHCP fails the static pair, and the gateway turns eligibility into WARN. A WINS server gets
    // its own MPASS line, and the subnet message keeps the category at PASS.
    EXPECT_EQ(
        Utf8(Check({adapter}).lines),
        (Lines{"PASS", "TCP/IP configuration.", "APASS", "Veltra Fast Ethernet Adapter", "MPASS",
               "IP Address 10.0.0.1", "MPASS", "Subnet Mask 255.0.0.0", "FAIL", "Static IP address.", "MFAIL",
               "The IP address is not static.", "WARN",
               "Eligible to be configured as a private communication link for the cluster.", "MPASS",
               "WINS server is specified.", "MPASS",
               "Not a single IP subnet. For this adapter to be configured as a private communication link, "
               "it must have a single IP subnet.",
               "END"}));
}

TEST(TcpIpCheck, AnUnsetAddressFailsItsAdapterAndNode1DropsTheLaterChecks) {
    AdapterText unset;
    unset.addresses = {{"0.0.0.0", "0.0.0.0"}};
    AdapterText unsetMask;
    unsetMask.description = "Second";
    unsetMask.addresses = {{"192.168.5.1", "0.0.0.0"}};
    const Lines adapters{"AFAIL", "Veltra Fast Ethernet Adapter", "MFAIL", "IP Address 0.0.0.0"};
    const Lines second{"AFAIL", "Second", "MPASS", "IP Address 192.168.5.1", "MFAIL", "Subnet Mask 0.0.0.0"};

    EXPECT_EQ(Utf8(Check({unset, unsetMask}, 1).lines),
              Join({{"FAIL", "TCP/IP configuration."}, adapters, second, {"END"}}));
    EXPECT_EQ(Utf8(Check({unset, unsetMask}, 2).lines), Join({{"FAIL", "TCP/IP configuration."},
                                                              adapters,
                                                              kStaticAndEligible,
                                                              second,
                                                              kStaticAndEligible,
                                                              {"END"}}));
}

TEST(TcpIpCheck, SubnetMasksAreComparedAcrossAdaptersOnly) {
    AdapterText first;
    first.addresses = {{"10.0.0.1", "255.0.0.0"}};
    AdapterText second;
    second.addresses = {{"10.1.0.1", "255.255.0.0"}};
    const TcpIpReport two = Check({first, second});
    EXPECT_EQ(Utf8(two.lines).front(), "WARN");
    EXPECT_EQ(Utf8(two.subnetLines),
              (Lines{"AWARN", "Verify subnet masks.", "MWARN",
                     "There may be a subnet problem with IP 10.0.0.1 and IP 10.1.0.1"}));

    AdapterText twoAddresses;
    twoAddresses.addresses = {{"10.0.0.1", "255.0.0.0"}, {"10.0.0.2", "255.0.0.0"}};
    // Two addresses on one adapter are never compared with each other, so no subnet lines appear.
    const TcpIpReport one = Check({twoAddresses});
    EXPECT_EQ(Utf8(one.lines).front(), "PASS");
    EXPECT_TRUE(one.subnetLines.empty());

    second.addresses = {{"192.168.1.1", "255.255.255.0"}};
    EXPECT_EQ(Utf8(Check({first, second}).subnetLines), (Lines{"APASS", "Verify subnet masks."}));
}

TEST(TcpIpCheck, TokenRingAdaptersFollowTheEthernetOnes) {
    AdapterText ring;
    ring.header = "Token Ring adapter";
    ring.description = "Ring";
    AdapterText ethernet;
    ethernet.description = "Ether";
    // The ring adapter comes first in the text, yet the parsed table lists the Ethernet adapter
    // first.
    const TcpIpReport report = Check({ring, ethernet});
    ASSERT_EQ(report.parsed.adapters.size(), 2U);
    EXPECT_EQ(platform::ToUtf8(report.parsed.adapters[0].description), "Ether");
    EXPECT_EQ(platform::ToUtf8(report.parsed.adapters[1].description), "Ring");
}

// An adapter's block ends at the next adapter of either kind: it never takes the addresses of a
// Token Ring adapter after an Ethernet one (or the other way round) as its own, which would
// list them twice and find each in the subnet of itself.
TEST(TcpIpCheck, AnAdapterKeepsToItsOwnLines) {
    AdapterText ethernet;
    ethernet.addresses = {{"10.0.0.1", "255.0.0.0"}};
    AdapterText ring;
    ring.header = "Token Ring adapter";
    ring.addresses = {{"192.168.7.1", "255.255.255.0"}};
    ring.gateway = "192.168.7.254";
    AdapterText second = ethernet;
    second.addresses = {{"172.16.0.1", "255.255.0.0"}};
    // After reordering, the two Ethernet adapters take indexes 0 and 1 and the ring takes index 2.
    // So the ring's address and gateway must appear at index 2 only.
    const TcpIpReport report = Check({ethernet, ring, second});
    ASSERT_EQ(report.parsed.adapters.size(), 3U);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(report.parsed.adapters[i].addresses.size(), 1U) << i;
    }
    EXPECT_EQ(platform::ToUtf8(report.parsed.adapters[2].addresses[0]), "192.168.7.1");
    EXPECT_FALSE(report.parsed.adapters[0].hasGateway);
    EXPECT_TRUE(report.parsed.adapters[2].hasGateway);
    // Each address is compared only with those of other adapters, and none of these overlap, so
    // the subnet check passes.
    EXPECT_EQ(Utf8(report.subnetLines), (Lines{"APASS", "Verify subnet masks."}));
}

// The table holds 12 adapters of 256 addresses, a description of 63 characters and an address of
// 15: what does not fit is cut or left out, and the category says so instead of passing.
TEST(TcpIpCheck, WhatTheTableCannotHoldIsCutAndReported) {
    std::vector<AdapterText> thirteen(13);
    for (std::size_t i = 0; i < thirteen.size(); ++i) {
        thirteen[i].addresses = {{"10.0." + std::to_string(i) + ".1", "255.255.255.0"}};
    }
    // Thirteen adapters keep 12 and set adaptersLeftOut. The category and the inserted pair at
    // indexes 2 and 3 become WARN.
    const TcpIpReport many = Check(thirteen);
    EXPECT_EQ(many.parsed.adapters.size(), 12U);
    EXPECT_TRUE(many.parsed.adaptersLeftOut);
    EXPECT_EQ(Utf8(many.lines)[0], "WARN");
    EXPECT_EQ(Utf8(many.lines)[2], "WARN");
    EXPECT_EQ(Utf8(many.lines)[3],
              "Only the first 12 network adapters were checked; the others were left out.");

    AdapterText wide;
    wide.description = std::string(80, 'd');
    wide.addresses = {{"1234567890123456789", "255.255.255.255.255"}};
    // An 80-character description is cut to 63 characters, and the 19-digit address and the
    // five-part mask to their first 15 characters.
    const TcpIpReport cut = Check({wide});
    EXPECT_EQ(cut.parsed.adapters[0].description.size(), 63U);
    EXPECT_EQ(platform::ToUtf8(cut.parsed.adapters[0].addresses[0]), "123456789012345");
    EXPECT_EQ(platform::ToUtf8(cut.parsed.adapters[0].masks[0]), "255.255.255.255");

    // Procedure 7's 10000 characters hold 256 pairs only in short lines.
    std::u16string crowded = u"Ethernet adapter X:\rDescription: many\r";
    for (int i = 0; i < 260; ++i) {
        crowded += u"IP Address:10.0." + platform::ToUtf16(std::to_string(i / 250)) + u"." +
                   platform::ToUtf16(std::to_string(i % 250 + 1)) + u"\rSubnet Mask:8\r";
    }
    const TcpIpReport full = TcpIpLines(0, crowded, static_cast<LONG>(crowded.size()), 2);
    ASSERT_LE(crowded.size(), 10000U);
    EXPECT_EQ(full.parsed.adapters[0].addresses.size(), 256U);
    // The table keeps 256 pairs, and the result is only the limit pair, with no adapter lines and
    // no END.
    EXPECT_EQ(Utf8(full.lines),
              (Lines{"WARN", "TCP/IP configuration.", "This utility has a limit of 255 IP Addresses"}));
}

TEST(TcpIpCheck, OnlyTheReturnedLengthIsRead) {
    AdapterText first;
    AdapterText second;
    second.description = "Beyond the length";
    const std::u16string text = IpConfigText({first, second});
    const std::size_t cut = text.find(u"Ethernet adapter VNIC2");
    // A length ending just before the second header gives one adapter, a negative length none, and
    // the full length both.
    EXPECT_EQ(TcpIpLines(0, text, static_cast<LONG>(cut), 2).parsed.adapters.size(), 1U);
    EXPECT_EQ(TcpIpLines(0, text, -5, 2).parsed.adapters.size(), 0U);
    EXPECT_EQ(TcpIpLines(0, text, static_cast<LONG>(text.size()), 2).parsed.adapters.size(), 2U);
}

// The agent returns a fixed part of a longer "ipconfig /all" output, with the full length: the
// adapter the text ends in is left out rather than reported half read, and the category says so.
TEST(TcpIpCheck, AnAdapterCutByTheEndOfTheTextIsLeftOutWithAWarning) {
    AdapterText first;
    AdapterText second;
    second.description = "Cut";
    second.gateway = "10.0.0.254"; // beyond the cut: the adapter would pass as a private link
    const std::u16string whole = IpConfigText({first, second});
    // The reply stops before the second adapter's gateway line and is padded with NULs up to the
    // procedure's capacity.
    std::u16string reply = whole.substr(0, whole.rfind(u"Default Gateway"));
    reply.resize(kIpConfigCapacity, u'\0');
    // Both reported lengths exceed what the reply holds: the whole output's size, and 2^30.
    for (const LONG length : {static_cast<LONG>(whole.size()), LONG{1} << 30}) {
        const TcpIpReport report = TcpIpLines(0, reply, length, 2);
        ASSERT_EQ(report.parsed.adapters.size(), 1U) << length;
        EXPECT_TRUE(report.parsed.textCut);
        EXPECT_EQ(
            Utf8(report.lines),
            Join({{"WARN", "TCP/IP configuration.", "WARN",
                   "The agent returned only part of the TCP/IP configuration; the adapters after the last "
                   "one listed were left out.",
                   "APASS", "Veltra Fast Ethernet Adapter", "MPASS", "IP Address 10.0.0.1", "MPASS",
                   "Subnet Mask 255.0.0.0"},
                  kStaticAndEligible,
                  {"END"}}));
    }
    // A text that holds all the tool printed is whole, NULs after it or not, also when its last
    // carriage return became a NUL.
    std::u16string padded = whole.substr(0, whole.size() - 1); // the output ends in "\r"
    // Dropping the final "\r" and turning the new last character into a NUL leaves a text whose
    // printed length counts that NUL.
    padded.back() = u'\0';
    const LONG printed = static_cast<LONG>(padded.size());
    padded.resize(kIpConfigCapacity, u'\0');
    // Padding after the printed length does not mark the text as cut.
    EXPECT_FALSE(TcpIpLines(0, padded, printed, 2).parsed.textCut);
}

} // namespace
