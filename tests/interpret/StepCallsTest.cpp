// The steps as they call an agent: over the real RPC runtime in this process, to an agent whose
// routines are test doubles. What each step sends (the selector, the other node's name or none,
// its own name, the buffer sizes), which procedures it calls, and the lines it makes of the
// answers.
#include "console/interpret/DomainCheck.h"
#include "console/interpret/HeaderStep.h"
#include "console/interpret/NetworkStep.h"
#include "console/interpret/SystemSoftwareStep.h"
#include "platform/win32/WinError.h"
#include "tests/contract/InProcessAgent.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using console::store::ReportLines;
using console::store::StagingArray;
using console::store::StagingArrays;
using contracttest::MockServerRoutines;
using testing::_;
using testing::Eq;
using testing::Invoke;
using testing::NiceMock;
using testing::Return;

// Copies `text` into an agent's out buffer.
void Fill(WCHAR* buffer, std::u16string_view text) {
    // No terminating zero is written, and the text must fit the buffer the step passes.
    std::copy(text.begin(), text.end(), buffer);
}

// The fixture supplies m_binding and the s_routines mock used below. m_staging keeps each step's
// lines by node and array, and the loops overwrite it case by case.
class StepCalls : public contracttest::InProcessAgent {
protected:
    StagingArrays m_staging;
};

// The configuration maps to the selector sent to GetMachineModel: 0 and 2 both send 0, 1 sends 1
// and 3 sends 3. An answer of 0 gives PASS and 1200 gives FAIL.
TEST_F(StepCalls, TheHeaderStepSendsTheListOfTheConfiguration) {
    struct Case {
        LONG configuration;
        LONG selector;
        RPC_STATUS answer;
        const char16_t* status;
    };
    for (const Case c : {Case{0, 0, 0, u"PASS"}, Case{1, 1, 1200, u"FAIL"}, Case{2, 0, 1200, u"FAIL"},
                         Case{3, 3, 0, u"PASS"}}) {
        EXPECT_CALL(*s_routines, GetMachineModel(_, c.selector, _, 256))
            .WillOnce(Invoke([&c](handle_t, LONG, WCHAR* model, LONG) {
                Fill(model, u"Veltra PS 6400");
                return c.answer;
            }));
        // The step is run as node 2 with NODE2 as the other node's name, and "Node 2" appears in
        // the second header line.
        console::interpret::HeaderStep(m_binding, c.configuration, 2, u"NODE2", m_staging);
        const ReportLines& header = *m_staging.Lines(2, StagingArray::Header);
        ASSERT_EQ(header.size(), 4u) << c.configuration;
        EXPECT_EQ(header[0], c.status) << c.configuration;
        EXPECT_EQ(header[1], u"Node 2  : Veltra PS 6400") << c.configuration;
        // Verifying and clearing after each case keeps one case's expectation from absorbing the
        // next case's call.
        testing::Mock::VerifyAndClearExpectations(s_routines);
    }
}

// An empty other-node name sends null and expects PASS with the own domain. The name NODE2 is
// passed through, and answer 4 gives a FAIL line ending with the other domain after a dot.
TEST_F(StepCalls, TheDomainCheckNamesTheOtherNodeOnlyInATwoNodeRun) {
    EXPECT_CALL(*s_routines, CheckDomain(_, nullptr, _, 256, _, 256))
        .WillOnce(Invoke([](handle_t, const WCHAR*, WCHAR* own, LONG, WCHAR*, LONG) {
            Fill(own, u"TARNDOM");
            return 0;
        }));
    console::interpret::DomainCheck(m_binding, u"", 1, m_staging);
    EXPECT_EQ(*m_staging.Lines(1, StagingArray::Domain), (ReportLines{u"PASS", u"TARNDOM"}));

    EXPECT_CALL(*s_routines, CheckDomain(_, testing::NotNull(), _, 256, _, 256))
        .WillOnce(Invoke([](handle_t, const WCHAR* other, WCHAR* own, LONG, WCHAR* otherDomain, LONG) {
            EXPECT_EQ(std::u16string(other), u"NODE2");
            Fill(own, u"TARNDOM");
            Fill(otherDomain, u"ELSEWHERE");
            return 4;
        }));
    console::interpret::DomainCheck(m_binding, u"NODE2", 1, m_staging);
    EXPECT_EQ(*m_staging.Lines(1, StagingArray::Domain),
              (ReportLines{u"FAIL", u"Domain names do not match. The other node domain name is .ELSEWHERE"}));
}

// A text without "Enterprise" and an answer of 31 give a single FAIL line, and GetClusterInfo must
// not be called. On an Enterprise Edition the node name and buffers of 256 and 56 are sent, and
// the failure and state values start at zero.
TEST_F(StepCalls, TheClusterIsAskedAboutOnlyOnAnEnterpriseEdition) {
    EXPECT_CALL(*s_routines, GetOsVersion(_, _, 256)).WillOnce(Invoke([](handle_t, WCHAR* text, LONG) {
        Fill(text, u"Windows NT 4.0");
        return 31;
    }));
    EXPECT_CALL(*s_routines, GetClusterInfo(_, _, _, _, _, _, _, _)).Times(0);
    console::interpret::SystemSoftwareStep(m_binding, u"NODE1", 1, m_staging);
    EXPECT_EQ(*m_staging.Lines(1, StagingArray::SystemSoftware),
              (ReportLines{u"FAIL", u"Windows NT 4.0 NT Enterprise is required for a MSCS installation."}));
    testing::Mock::VerifyAndClearExpectations(s_routines);

    EXPECT_CALL(*s_routines, GetOsVersion(_, _, 256)).WillOnce(Invoke([](handle_t, WCHAR* text, LONG) {
        Fill(text, u"Windows NT 4.0 Enterprise Edition");
        return 0;
    }));
    EXPECT_CALL(*s_routines, GetClusterInfo(_, _, _, _, _, 256, _, 56))
        .WillOnce(Invoke([](handle_t, const WCHAR* node, LONG* failure, LONG* state, WCHAR* name, LONG,
                            WCHAR* version, LONG) {
            EXPECT_EQ(std::u16string(node), u"NODE1");
            EXPECT_EQ(*failure, 0);
            EXPECT_EQ(*state, 0);
            *state = 2;
            Fill(name, u"TARNCLUS");
            Fill(version, u"Cluster Version 1.0");
            return 0;
        }));
    console::interpret::SystemSoftwareStep(m_binding, u"NODE1", 1, m_staging);
    EXPECT_EQ(*m_staging.Lines(1, StagingArray::SystemSoftware),
              (ReportLines{u"PASS", u"Windows NT 4.0 Enterprise Edition", u"MSCS is installed.",
                           u"Cluster API appears to be functioning.", u"Cluster Name :TARNCLUS",
                           u"Cluster Version 1.0", u"Cluster State: The Cluster Node is Paused.", u" "}));
}

// A failing procedure 7 gives its fixed lines and nothing after them: no room sized for an
// adapter table (which would reach the document as empty lines, having no end marker to cut at).
TEST_F(StepCalls, AFailingIpConfigGivesOnlyItsFixedLines) {
    // Answers 1 and 1722 give four lines and 2 and 3 give three, each starting with FAIL. In every
    // case no adapters are parsed and the subnet-mask array stays empty.
    const struct {
        RPC_STATUS answer;
        std::size_t lines;
    } cases[] = {{1, 4}, {1722, 4}, {2, 3}, {3, 3}};
    for (const auto& c : cases) {
        EXPECT_CALL(*s_routines, GetIpConfig(_, _, _, 10000, _)).WillOnce(Return(c.answer));
        const console::interpret::ParsedAdapters parsed =
            console::interpret::TcpIpStep(m_binding, u"NODE2", 1, m_staging);
        EXPECT_TRUE(parsed.adapters.empty());
        const ReportLines& lines = *m_staging.Lines(1, StagingArray::TcpIp);
        EXPECT_EQ(lines.size(), c.lines) << c.answer;
        EXPECT_EQ(lines.front(), u"FAIL") << c.answer;
        EXPECT_TRUE(m_staging.Lines(1, StagingArray::SubnetMask)->empty());
        testing::Mock::VerifyAndClearExpectations(s_routines);
    }
}

} // namespace
