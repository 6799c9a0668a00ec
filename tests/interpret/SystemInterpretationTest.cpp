// The header, domain and system software lines from the answers of procedures 2, 6, 3 and 4,
// every case with its exact texts (trailing blanks and the texts' own oddities included).
#include "console/interpret/DomainCheck.h"
#include "console/interpret/HeaderStep.h"
#include "console/interpret/SystemSoftwareStep.h"
#include "platform/win32/WinError.h"

#include <gtest/gtest.h>

namespace {

using console::interpret::ClusterAnswer;
using console::store::ReportLines;
using console::store::StagingArray;
using console::store::StagingArrays;

// The status whose header cases expect FAIL and the not-certified message; every other status
// tested, RPC failures included, passes.
constexpr RPC_STATUS kNotCertified = 1200;

TEST(HeaderStep, SendsTheTesselListForMarden) {
    // Configurations 0 and 2 share selector 0, while 1 and 3 map to themselves.
    EXPECT_EQ(console::interpret::HeaderSelector(0), 0);
    EXPECT_EQ(console::interpret::HeaderSelector(1), 1);
    EXPECT_EQ(console::interpret::HeaderSelector(2), 0);
    EXPECT_EQ(console::interpret::HeaderSelector(3), 3);
}

TEST(HeaderStep, CertificationDecidesTheStatusAndTheMessage) {
    struct Case {
        const char* name;
        RPC_STATUS status;
        std::u16string machine;
        LONG configuration;
        int node;
        ReportLines expected;
    };
    // The node 2 label has a blank after its colon that node 1 lacks. The not-certified text
    // differs by configuration: 0 and 2 put a blank before the period, 1 does not, and 3 ends
    // without the web-site sentence. A failed call passes, with empty machine text.
    const Case cases[] = {
        {"certified node 1",
         0,
         u"Veltra PS 6400",
         0,
         1,
         {u"PASS", u"Node 1  :Veltra PS 6400", u"Hostname  \"NODE1\" ", u""}},
        {"node 2 label has a trailing blank",
         0,
         u"Veltra PS 6400",
         1,
         2,
         {u"PASS", u"Node 2  : Veltra PS 6400", u"Hostname  \"NODE2\" ", u""}},
        {"tessel not certified",
         kNotCertified,
         u"Board X",
         0,
         1,
         {u"FAIL", u"Node 1  :Board X", u"Hostname  \"NODE1\" ",
          u"This server is not certified to work in a Veltra Dornhelm Cluster Tessel . Please check the "
          u"Veltra Web "
          u"site for certified systems."}},
        {"orrin not certified",
         kNotCertified,
         u"Board X",
         1,
         1,
         {u"FAIL", u"Node 1  :Board X", u"Hostname  \"NODE1\" ",
          u"This server is not certified to work in a Veltra Dornhelm Cluster Orrin. Please check the Veltra "
          u"Web "
          u"site for certified systems."}},
        {"marden not certified",
         kNotCertified,
         u"Board X",
         2,
         1,
         {u"FAIL", u"Node 1  :Board X", u"Hostname  \"NODE1\" ",
          u"This server is not certified to work in a Veltra Dornhelm Cluster Marden . Please check the "
          u"Veltra Web "
          u"site for certified systems."}},
        {"kelby not certified, node 2",
         kNotCertified,
         u"Board Y",
         3,
         2,
         {u"FAIL", u"Node 2  : Board Y", u"Hostname  \"NODE2\" ",
          u"This server is not certified to work in a Veltra Dornhelm Cluster Kelby"}},
        {"a call that failed passes with no machine text",
         RPC_S_SERVER_UNAVAILABLE,
         u"",
         0,
         1,
         {u"PASS", u"Node 1  :", u"Hostname  \"NODE1\" ", u""}},
        {"a probe not there yet passes too",
         ERROR_CALL_NOT_IMPLEMENTED,
         u"",
         1,
         2,
         {u"PASS", u"Node 2  : ", u"Hostname  \"NODE2\" ", u""}},
    };
    for (const Case& c : cases) {
        StagingArrays staging;
        *staging.Lines(c.node, StagingArray::Header) = {u"stale", u"", u"", u"", u"extra"};
        // The array was prefilled with five stale lines; the expected four show that the result
        // replaces the whole array rather than writing over its first lines.
        console::interpret::InterpretHeader(c.status, c.machine, c.configuration, c.node,
                                            c.node == 1 ? u"NODE1" : u"NODE2", staging);
        EXPECT_EQ(*staging.Lines(c.node, StagingArray::Header), c.expected) << c.name;
        // 3 - node picks the other node (1 gives 2, 2 gives 1); its header array must stay empty.
        EXPECT_TRUE(staging.Lines(3 - c.node, StagingArray::Header)->empty()) << c.name;
    }
}

TEST(DomainCheck, EachFindingHasItsLines) {
    struct Case {
        RPC_STATUS status;
        ReportLines expected;
    };
    // Status 3 names the other node, and status 4 puts a period before the other node's domain
    // name. Status 5 and any other status, including an unimplemented call or an unavailable
    // server, take the same "not configured to join a domain" text.
    const Case cases[] = {
        {0, {u"PASS", u"TARNDOM"}},
        {1, {u"FAIL", u"Failed to get the domain information"}},
        {2, {u"FAIL", u"This computer is not configured to join a domain."}},
        {3, {u"FAIL", u"Cannot communicate with the other node NODE2"}},
        {4, {u"FAIL", u"Domain names do not match. The other node domain name is .OTHERDOM"}},
        {5, {u"FAIL", u"Domain names do not match. The other node is not configured to join a domain."}},
        {ERROR_CALL_NOT_IMPLEMENTED,
         {u"FAIL", u"Domain names do not match. The other node is not configured to join a domain."}},
        {RPC_S_SERVER_UNAVAILABLE,
         {u"FAIL", u"Domain names do not match. The other node is not configured to join a domain."}},
    };
    for (const Case& c : cases) {
        StagingArrays staging;
        *staging.Lines(1, StagingArray::Domain) = {u"a", u"b", u"c"};
        // Node 1's three prefilled lines are replaced by the two expected ones, so the array is
        // resized and not appended to.
        console::interpret::InterpretDomain(c.status, u"TARNDOM", u"OTHERDOM", u"NODE2", 1, staging);
        EXPECT_EQ(*staging.Lines(1, StagingArray::Domain), c.expected) << c.status;
    }
}

TEST(SystemSoftwareStep, EachEditionAndClusterCaseHasItsLines) {
    const std::u16string os = u"Windows NT 4.0 Enterprise Edition";
    // A 255-character OS text shows the FAIL line keeps the whole text with its suffix, uncut.
    const std::u16string longOs(255, u'o');
    struct Case {
        const char* name;
        RPC_STATUS osStatus;
        std::u16string osText;
        std::optional<ClusterAnswer> cluster;
        ReportLines expected;
    };
    // Code 0 with a given state: the only answer that produces the full eight-line PASS result.
    const auto ready = [](LONG state) {
        return ClusterAnswer{0, state, u"TARNCLUS", u"Cluster Version 1.0"};
    };
    // The last line is "INFO" only for state 0; states -1, 1, 2, 3 and any unknown state, such as
    // 7, end with a single blank.
    const auto readyLines = [&](const char16_t* stateText, const char16_t* word) {
        return ReportLines{u"PASS",
                           os,
                           u"MSCS is installed.",
                           u"Cluster API appears to be functioning.",
                           u"Cluster Name :TARNCLUS",
                           u"Cluster Version 1.0",
                           std::u16string(u"Cluster State: ") + stateText,
                           word};
    };
    // A non-Enterprise OS fails before the cluster answer is read, so those cases pass no answer.
    // A failed call leaves the OS text empty, so the suffix starts with its blank. Cluster codes 1
    // to 4 give WARN with one more line each. Code 5 leaves the array empty. A default
    // ClusterAnswer reads as code 0, state 0 and passes with empty name and version.
    const Case cases[] = {
        {"not enterprise",
         31,
         u"Windows NT 4.0",
         std::nullopt,
         {u"FAIL", u"Windows NT 4.0 NT Enterprise is required for a MSCS installation."}},
        {"a failed call is not enterprise",
         RPC_S_SERVER_UNAVAILABLE,
         u"",
         std::nullopt,
         {u"FAIL", u" NT Enterprise is required for a MSCS installation."}},
        {"a long os text stays whole",
         31,
         longOs,
         std::nullopt,
         {u"FAIL", longOs + u" NT Enterprise is required for a MSCS installation."}},
        {"node up", 0, os, ready(0), readyLines(u"The Cluster Node is up.", u"INFO")},
        {"node unavailable", 0, os, ready(-1), readyLines(u"The Cluster Node is Unavailable.", u" ")},
        {"node down", 0, os, ready(1), readyLines(u"The Cluster Node is down.", u" ")},
        {"node paused", 0, os, ready(2), readyLines(u"The Cluster Node is Paused.", u" ")},
        {"node joining", 0, os, ready(3), readyLines(u"The Cluster Node is Joining.", u" ")},
        {"unknown state", 0, os, ready(7), readyLines(u"Not Getting Cluster State.", u" ")},
        {"no cluster library",
         0,
         os,
         ClusterAnswer{1, 0, u"", u""},
         {u"WARN", os, u"The Microsoft Cluster Server (MSCS) is not installed."}},
        {"cluster library incomplete",
         0,
         os,
         ClusterAnswer{2, 0, u"", u""},
         {u"WARN", os, u"MSCS is installed.", u"The Cluster API is not functioning correctly"}},
        {"no cluster name",
         0,
         os,
         ClusterAnswer{3, 0, u"", u""},
         {u"WARN", os, u"MSCS is installed.", u"Cluster API appears to be functioning.",
          u"Unable to obtain the Cluster Name. "}},
        {"no cluster node",
         0,
         os,
         ClusterAnswer{4, 0, u"", u""},
         {u"WARN", os, u"MSCS is installed.", u"Cluster API appears to be functioning.",
          u"Unable to obtain the Cluster Node."}},
        {"code 5 writes nothing", 0, os, ClusterAnswer{5, 0, u"", u""}, {}},
        // A procedure 4 that failed leaves the code and the state at 0 and the texts empty.
        {"procedure 4 failed",
         0,
         os,
         ClusterAnswer{},
         {u"PASS", os, u"MSCS is installed.", u"Cluster API appears to be functioning.", u"Cluster Name :",
          u"", u"Cluster State: The Cluster Node is up.", u"INFO"}},
    };
    for (const Case& c : cases) {
        StagingArrays staging;
        console::interpret::InterpretSystemSoftware(c.osStatus, c.osText, c.cluster, 2, staging);
        EXPECT_EQ(*staging.Lines(2, StagingArray::SystemSoftware), c.expected) << c.name;
        EXPECT_TRUE(staging.Lines(1, StagingArray::SystemSoftware)->empty()) << c.name;
    }
}

TEST(SystemSoftwareStep, ALaterCaseResizesTheArrayToItsOwnLines) {
    StagingArrays staging;
    // The first call fills eight lines; the second, with code 1, must shrink the same array to its
    // own three.
    console::interpret::InterpretSystemSoftware(0, u"os", ClusterAnswer{0, 0, u"C", u"V"}, 1, staging);
    ASSERT_EQ(staging.Lines(1, StagingArray::SystemSoftware)->size(), 8u);
    console::interpret::InterpretSystemSoftware(0, u"os", ClusterAnswer{1, 0, u"", u""}, 1, staging);
    EXPECT_EQ(*staging.Lines(1, StagingArray::SystemSoftware),
              (ReportLines{u"WARN", u"os", u"The Microsoft Cluster Server (MSCS) is not installed."}));
}

} // namespace
