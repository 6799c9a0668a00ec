/*
 * Tests four network checks with tables of inputs and expected report lines: SameSubnet,
 * AdapterSlotLines, NetStatus and PingLines. PingLines runs its commands through a RunCommand.
 * PingRecorder supplies one that records each command and returns canned answers in call order, or
 * fails at a chosen call. Results are compared as UTF-8 through Utf8, and Utf16 converts UTF-8
 * case lines back into the inputs NetStatus takes.
 */
#include "console/interpret/AdapterSlotCheck.h"
#include "console/interpret/CrossNodePing.h"
#include "console/interpret/NetStatus.h"
#include "console/interpret/SameSubnet.h"

#include "platform/text/Utf16.h"
#include "tests/interpret/LineTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace console::interpret;
using interpret_test::Lines;
using interpret_test::Utf8;

std::vector<std::u16string> Utf16(const Lines& lines) {
    std::vector<std::u16string> out;
    for (const auto& line : lines) {
        out.push_back(platform::ToUtf16(line));
    }
    return out;
}

TEST(SameSubnet, MasksEachOfTheFourNumbers) {
    const struct {
        const char16_t* x;
        const char16_t* y;
        const char16_t* mask;
        bool same;
    } cases[] = {
        {u"10.0.0.1", u"10.1.0.1", u"255.0.0.0", true},
        {u"10.0.0.1", u"10.1.0.1", u"255.255.0.0", false},
        {u"192.168.1.7", u"192.168.1.200", u"255.255.255.0", true},
        {u"0.0.0.0", u"10.0.0.1", u"0.0.0.0", true},
        // Not four dotted numbers from 0 to 255: no finding, and nothing read past the text.
        {u"10.0.0", u"10.0.0.1", u"255.0.0.0", false},
        {u"10.0.0.1.", u"10.0.0.1", u"255.0.0.0", false},
        {u"10.0.0.256", u"10.0.0.1", u"255.0.0.0", false},
        {u"10.0.0.1", u"10.0.0.1", u"", false},
        {u"a.b.c.d", u"10.0.0.1", u"255.0.0.0", false},
        {u"10..0.1", u"10.0.0.1", u"255.0.0.0", false},
        {u"1000.0.0.1", u"10.0.0.1", u"255.0.0.0", false},
    };
    for (const auto& c : cases) {
        // The three texts are streamed so that a failing case names its inputs.
        EXPECT_EQ(SameSubnet(c.x, c.y, c.mask), c.same)
            << platform::ToUtf8(c.x) << " " << platform::ToUtf8(c.y) << " " << platform::ToUtf8(c.mask);
    }
}

TEST(AdapterSlotCheck, ReadsALineForEachKnownAdapter) {
    // With 3 as the second field, the expected lines are PASS and then one line per slot: the NIC0
    // entry, an empty line for the absent NIC1, and the NIC2 entry.
    NicSlotAnswer answer{0, 3, 0, u" ||NIC0|Veltra NIC: 2|||NIC2|Veltra NIC: 5|", u" "};
    EXPECT_EQ(Utf8(AdapterSlotLines(answer)), (Lines{"PASS", " Veltra NIC: 2", "", " Veltra NIC: 5"}));

    // The last text, " ONIC|3, 4|", adds one line naming the slots of the other adapters.
    answer = {1, 1, 1, u" ||NIC0|Veltra NIC: 2|", u" ONIC|3, 4|"};
    EXPECT_EQ(Utf8(AdapterSlotLines(answer)),
              (Lines{"PASS", " Veltra NIC: 2", "Other PCI network class adapter(s) in slot: 3, 4"}));
}

TEST(AdapterSlotCheck, FailingAnswersAndImpossibleCounts) {
    // A first field of 2 gives the no-adapter line. Both 3 and 1722 give the driver line, the
    // latter even with empty texts.
    EXPECT_EQ(Utf8(AdapterSlotLines({2, 0, 0, u" ", u" "})),
              (Lines{"FAIL", "No PCI network class adapter found."}));
    const Lines unavailable{
        "FAIL",
        "Failed to get slot number. Veltra System Management Driver is not installed or is not running."};
    EXPECT_EQ(Utf8(AdapterSlotLines({3, 0, 0, u" ", u" "})), unavailable);
    EXPECT_EQ(Utf8(AdapterSlotLines({1722, 0, 0, u"", u""})), unavailable);
    // A negative count gives only the category line. The largest LONG gives 1001 lines, so at most
    // 1000 slot lines follow the category.
    EXPECT_EQ(AdapterSlotLines({0, -4, 0, u" ", u" "}).size(), 1U);
    EXPECT_EQ(AdapterSlotLines({0, 0x7FFFFFFF, 0, u" ", u" "}).size(), 1001U);
}

// Expected status is the worse of the two first lines (FAIL over WARN over PASS). An empty list
// counts as FAIL.
TEST(NetStatus, FromTheSlotAndDomainCategories) {
    const struct {
        Lines slots;
        Lines domain;
        const char* status;
    } cases[] = {
        {{"PASS", "x"}, {"PASS", "TARNDOM"}, "PASS"},
        {{"PASS"}, {"WARN"}, "WARN"},
        {{"PASS"}, {"FAIL", "x"}, "FAIL"},
        {{"FAIL", "x"}, {"PASS"}, "FAIL"},
        {{}, {"PASS"}, "FAIL"},
        {{"PASS"}, {}, "FAIL"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::ToUtf8(NetStatus(Utf16(c.slots), Utf16(c.domain))), c.status);
    }
}

// Each Runner call numbers its command by the count recorded so far, so the first call is 0. The
// call whose number equals failAt returns status 2 and leaves output and length untouched. The
// default of -1 never matches. answers.at throws when there are more calls than answers.
class PingRecorder {
public:
    std::vector<std::string> commands;
    RunCommand Runner(std::vector<std::u16string> answers, RPC_STATUS failAt = -1) {
        return [this, answers, failAt](const std::u16string& command, std::u16string& output, LONG& length) {
            const auto index = static_cast<RPC_STATUS>(commands.size());
            commands.push_back(platform::ToUtf8(command));
            if (index == failAt) {
                return RPC_STATUS{2};
            }
            output = answers.at(static_cast<std::size_t>(index));
            length = static_cast<LONG>(output.size());
            return RPC_STATUS{0};
        };
    }
};

// Both addresses of the other node are pinged in the given order. A reply carrying TTL gives PASS,
// and the timeout gives FAIL with the unreachable line.
TEST(CrossNodePing, PingsEveryAddressOfTheOtherNode) {
    const NodeAddresses own{{{u"10.0.0.1"}}};
    const NodeAddresses other{{{u"192.168.1.2"}, {u"10.0.0.2"}}};
    PingRecorder recorder;
    const auto lines = PingLines(own, other,
                                 recorder.Runner({u"Reply from 192.168.1.2: bytes=32 time<10ms TTL=128\r\n",
                                                  u"Request timed out.\r\n"}));
    EXPECT_EQ(recorder.commands, (Lines{"ping -n 1 192.168.1.2", "ping -n 1 10.0.0.2"}));
    EXPECT_EQ(Utf8(lines),
              (Lines{"PASS", "ping  192.168.1.2", "FAIL", "ping  10.0.0.2 Ping unable to reach host."}));
}

// failAt 2 makes the third command fail. The two earlier PASS pairs are kept, the list ends with
// the missing-command line, and no line appears for 10.0.0.4.
TEST(CrossNodePing, AFailingCommandEndsTheListAndKeepsWhatCameBefore) {
    const NodeAddresses own{{{u"10.0.0.1"}}};
    const NodeAddresses other{{{u"10.0.0.2", u"10.0.0.3", u"10.0.0.4"}}};
    PingRecorder recorder;
    const auto lines = PingLines(own, other, recorder.Runner({u"TTL=128", u"TTL=128"}, 2));
    EXPECT_EQ(Utf8(lines), (Lines{"PASS", "ping  10.0.0.2", "PASS", "ping  10.0.0.3", "FAIL",
                                  "Cannot find the \"\"ping\"\" command."}));
}

TEST(CrossNodePing, NothingWithoutAnAddressOfItsOwnAndOnlyTheReturnedLengthIsRead) {
    PingRecorder recorder;
    EXPECT_TRUE(PingLines({{{u"0.0.0.0"}}}, {{{u"10.0.0.2"}}}, recorder.Runner({})).empty());
    EXPECT_TRUE(recorder.commands.empty());

    // "Request timed out." is exactly 18 characters, so "TTL" lies past the returned length. The
    // expected FAIL shows that nothing beyond it is searched.
    const RunCommand shortLength = [](const std::u16string&, std::u16string& output, LONG& length) {
        output = u"Request timed out. TTL";
        length = 18;
        return RPC_STATUS{0};
    };
    EXPECT_EQ(Utf8(PingLines({{{u"10.0.0.1"}}}, {{{u"10.0.0.2"}}}, shortLength)).front(), "FAIL");
}

} // namespace
