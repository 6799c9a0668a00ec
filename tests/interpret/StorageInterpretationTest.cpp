/*
 * Checks how the storage category's report lines are built from what the agent returns. The
 * parameterized part feeds one record of pipe-separated pieces into TestStorageLines, together
 * with the procedure's status, the configuration and the node number, and compares three results:
 * the node lines, the shared lines, and the sharedFailed flag. The OrrinStorage tests drive
 * OrrinStorageLines through ScriptedOrrin instead. Its public fields script the answers of four
 * procedures and count calls to the shared drive test, so each test changes only the fields its
 * case depends on. Expected lines are compared after conversion to UTF-8.
 */
#include "console/interpret/StorageInterpretation.h"

#include "platform/text/Utf16.h"
#include "tests/interpret/LineTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace console::interpret;
using interpret_test::Join;
using interpret_test::Lines;
using interpret_test::Utf8;

// Records as the agent writes them, piece by piece.
const std::string kAdapterPass = "TTD|Adapter test|MSP|Adapter in slot 3|TTP|";
// Every piece after kAdapterPass starts with its own separators, so plain concatenation builds a
// whole record; kAdapterPass + kDriverPass, for example, gives "...TTP|||TTADRV|...".
const std::string kDriverPass = "||TTADRV|Check driver.|MAPDRV|2.10|TAPDRV";
const std::string kBoxPass = "||TTASTO|Detect box.|MAPSTO|Box found.|TAPSTO";
// The shared part announces 2 drives after NSDRV and 2 reservations after NDRV, and each of the
// four items becomes one APASS pair in kSharedLinesPass; only node 2 cases expect these lines.
const std::string kSharedPass =
    "||TTTD|Shared storage.|TTPTD||NSDRV|2|||TTASD0|Drive E:|TAPSD0|||TTASD1|Drive F:|TAPSD1|"
    "||NDRV|2|*|TTARRT0|Reserve E:||TAPRRT0|*|TTARRT1|Reserve F:||TAPRRT1|";

// Lines come in pairs of a status word and its text. The first pair is the category's status and
// title, the next plain PASS pair the adapter test, and A- and M-prefixed words mark the lines
// that follow it; most texts keep a leading blank.
const Lines kNodeLinesPass{"PASS",  "Storage Tests",  "PASS",  " Adapter test", "MPASS", " Adapter in slot 3",
                           "APASS", " Check driver.", "MPASS", " 2.10",         "APASS", " Detect box.",
                           "MPASS", " Box found."};
// The shared lines have no title pair: they open with the shared test's own status and text, then
// one pair for each drive and each reservation, in the record's order.
const Lines kSharedLinesPass{"PASS",  " Shared storage.", "APASS", " Drive E:",  "APASS", " Drive F:",
                             "APASS", " Reserve E:",      "APASS", " Reserve F:"};

// One row of the parameterized test. The configuration is the value whose cases (2) expect the
// extra firmware and redundancy-service lines. An empty shared list is expected on node 1 and when
// the procedure fails.
struct Procedure9Case {
    const char* name;
    RPC_STATUS status;
    LONG configuration;
    int node;
    std::string record;
    Lines node_lines;
    Lines shared;
};

// gtest calls this overload to print a parameter in failure messages; printing only the name keeps
// them short.
void PrintTo(const Procedure9Case& c, std::ostream* out) {
    *out << c.name;
}

class Procedure9Record : public testing::TestWithParam<Procedure9Case> {};

TEST_P(Procedure9Record, GivesTheStorageLines) {
    const Procedure9Case& c = GetParam();
    // The record is converted to UTF-16 because TestStorageLines takes the agent's text in that
    // form.
    const StorageReport report =
        TestStorageLines(c.status, platform::ToUtf16(c.record), c.configuration, c.node);
    EXPECT_EQ(Utf8(report.node), c.node_lines);
    EXPECT_EQ(Utf8(report.shared), c.shared);
    // The flag is expected true exactly when there are shared lines and their first word is FAIL,
    // so node 1 runs and failed procedures always expect false.
    EXPECT_EQ(report.sharedFailed, !c.shared.empty() && c.shared.front() == "FAIL");
}

// The record carries two slot messages and a driver version. The expected head adds texts that do
// not appear in the record: the driver-version verdict and the two redundancy-service lines.
const std::string kMardenBase =
    "TTD|Adapter test|MSP|slot 3|MSP2|slot 4|TTP|||TTADRV|Check driver.|MAPDRV|4.00|TAPDRV|TPODO|";
const Lines kMardenHead{"PASS",  "Storage Tests",
                        "PASS",  " Adapter test",
                        "MPASS", " slot 3",
                        "MPASS", " slot 4",
                        "APASS", " Check driver.",
                        "MPASS", " 4.00",
                        "MPASS", "The software Driver versions are correct for the Marden.",
                        "APASS", " Veltra Fibre Channel Redundancy Service Software",
                        "MPASS", "The Veltra Fibre Channel Redundancy Service is installed and running."};

// A failed Marden check fails the adapter test's line and, though the agent's procedure
// succeeded, the category's status.
Lines WithAdapterFailed(Lines lines) {
    // Index 0 holds the category's status and index 2 the adapter test's status, as laid out in
    // kMardenHead.
    lines[0] = "FAIL";
    lines[2] = "FAIL";
    return lines;
}

// The lambda names each instance after its case, so a failure reads as
// Cases/Procedure9Record.GivesTheStorageLines/<name>. Status 1248 with no adapter test in the
// record gives only a fixed error pair. Announced counts of 99999 drives and 2147483647
// reservations produce no drive lines when the record holds none. A failed firmware check sets
// FAIL on both the category and the adapter test even though the status is 0. One controller with
// a WARN box stage still fails the category.
INSTANTIATE_TEST_SUITE_P(
    Cases, Procedure9Record,
    testing::Values(
        Procedure9Case{"TesselNode2PassesWithTwoSharedDrives", 0, 0, 2,
                       kAdapterPass + kDriverPass + kBoxPass + kSharedPass, kNodeLinesPass, kSharedLinesPass},
        Procedure9Case{"Node1KeepsNoSharedLines",
                       0,
                       0,
                       1,
                       kAdapterPass + kDriverPass + kBoxPass + kSharedPass,
                       kNodeLinesPass,
                       {}},
        Procedure9Case{"NoAdapterTestIsAnError",
                       1248,
                       0,
                       2,
                       "||TTADRV|Check driver.|",
                       {"FAIL", "ERROR: Unable to perform Storage Tests."},
                       {}},
        Procedure9Case{"AdapterMissing",
                       1200,
                       0,
                       1,
                       "TTD|Adapter test|MSF|Adapter not found.|TTF|",
                       {"FAIL", "Storage Tests", "FAIL", " Adapter test", "MFAIL", " Adapter not found."},
                       {}},
        // The slot was found, the driver stage failed the adapter test after it: the slot line
        // stays.
        Procedure9Case{"DriverMissing",
                       2001,
                       0,
                       1,
                       "TTD|Adapter test|MSP|Adapter in slot 3|"
                       "|TTADRV|Check driver.|MAFDRV|No driver found.|MAFDRV2|Miniport.|TAFDRV|TTF|",
                       {"FAIL", "Storage Tests", "FAIL", " Adapter test", "MPASS", " Adapter in slot 3",
                        "AFAIL", " Check driver.", "MFAIL", " No driver found.", "MFAIL", " Miniport."},
                       {}},
        // A slot that could not be read fails the adapter test although the agent went on.
        Procedure9Case{"SlotUnreadable",
                       0,
                       0,
                       1,
                       "TTD|Adapter test|MSF|Failed to get slot number.|" + kDriverPass + kBoxPass + "|TTP|",
                       {"FAIL", "Storage Tests", "FAIL", " Adapter test", "MFAIL",
                        " Failed to get slot number.", "APASS", " Check driver.", "MPASS", " 2.10", "APASS",
                        " Detect box.", "MPASS", " Box found."},
                       {}},
        // The storage box stage does not change the procedure's result: its failure alone fails
        // the category.
        Procedure9Case{"StorageBoxNotFoundFailsTheCategory",
                       0,
                       0,
                       1,
                       kAdapterPass + kDriverPass + "||TTASTO|Detect box.|TAFSTO",
                       {"FAIL", "Storage Tests", "PASS", " Adapter test", "MPASS", " Adapter in slot 3",
                        "APASS", " Check driver.", "MPASS", " 2.10", "AFAIL", " Detect box."},
                       {}},
        Procedure9Case{"ReservationsIgnoredFailBothNodes",
                       31,
                       0,
                       2,
                       kAdapterPass + "||TTTD|Shared storage.|TTFTD||NSDRV|1|||TTASD0|Drive E:|TAPSD0|"
                                      "||NDRV|1|*|TTARRT0|Reserve E:||TAFRRT0|",
                       {"FAIL", "Storage Tests", "PASS", " Adapter test", "MPASS", " Adapter in slot 3"},
                       {"FAIL", " Shared storage.", "APASS", " Drive E:", "AFAIL", " Reserve E:"}},
        // The agent passes its shared test when the drive that failed is not NTFS; the failed
        // drive fails it all the same.
        Procedure9Case{
            "SharedFatDrive",
            0,
            0,
            2,
            kAdapterPass +
                "||TTTD|Shared storage.|TTPTD||NSDRV|1|||TTASD0|Drive G:|MAFSD0|ERROR1\\FAT|TAFSD0|",
            {"FAIL", "Storage Tests", "PASS", " Adapter test", "MPASS", " Adapter in slot 3"},
            {"FAIL", " Shared storage.", "AFAIL", " Drive G:", "MFAIL",
             "The file system type is FAT. The file system type must be NTFS."}},
        Procedure9Case{"AnnouncedDrivesThatAreNotThereGiveNoLines",
                       0,
                       0,
                       2,
                       kAdapterPass + "||TTTD|Shared storage.|TTPTD||NSDRV|99999|||NDRV|2147483647",
                       {"PASS", "Storage Tests", "PASS", " Adapter test", "MPASS", " Adapter in slot 3"},
                       {"PASS", " Shared storage."}},
        Procedure9Case{
            "MardenFirmware150IsTooOld",
            0,
            2,
            1,
            kMardenBase + "|TFRM0|1.50|TFRM1|1.50|",
            Join({WithAdapterFailed(kMardenHead),
                  {"AFAIL", "Check Storage Firmware.", "MFAIL",
                   "Detected Storage Controller Firmware version :  1.50. This is the wrong Storage "
                   "Controller firmware version. Refer to the Veltra web site for version 2.0 or greater."}}),
            {}},
        Procedure9Case{"MardenFirmware210Passes",
                       0,
                       2,
                       1,
                       kMardenBase + "|TFRM0|2.10|TFRM1|2.10|",
                       Join({kMardenHead,
                             {"APASS", "Check Storage Firmware.", "MPASS",
                              "Detected Storage Controller Firmware :  2.10"}}),
                       {}},
        Procedure9Case{"MardenFirmwareDiffers",
                       0,
                       2,
                       1,
                       kMardenBase + "|TFRM0|2.10|TFRM1|1.50|",
                       Join({WithAdapterFailed(kMardenHead),
                             {"AFAIL", "Check Storage Firmware.", "MFAIL",
                              "Found different Storage Controller Firmware versions :  2.10 and  1.50"}}),
                       {}},
        Procedure9Case{
            "MardenOneFirmwareRecord",
            0,
            2,
            1,
            kMardenBase + "|TFRM0|2.10|",
            Join({WithAdapterFailed(kMardenHead),
                  {"AFAIL", "Check Storage Firmware.", "MFAIL",
                   "Found one storage controller. Two storage controllers are required for Marden.", "MPASS",
                   "Detected Storage Controller Firmware :  2.10"}}),
            {}},
        Procedure9Case{"MardenWithOneControllerAndClusdiskRunning",
                       0,
                       2,
                       2,
                       "TTD|Adapter test|MSP|slot 3|TTP|||TTASTO|Detect box.|MAWSTO|Clusdisk runs.|TAWSTO" +
                           kSharedPass,
                       {"FAIL", "Storage Tests", "FAIL", " Adapter test", "MPASS", " slot 3", "MFAIL",
                        "A Second Host Controller is required for the Marden configuration.", "AFAIL",
                        " Veltra Fibre Channel Redundancy Service Software", "MFAIL",
                        "The Veltra Fibre Channel Redundancy Service is not active and/or is not installed.",
                        "AWARN", "Unable to determine storage controller firmware while Clusdisk is running.",
                        "AWARN", " Detect box.", "MWARN", " Clusdisk runs."},
                       {}}),
    [](const testing::TestParamInfo<Procedure9Case>& param) { return std::string(param.param.name); });

// The Orrin kit's four procedures, answered from a script.
class ScriptedOrrin : public OrrinProcedures {
public:
    // The defaults script a passing run: one controller in slot 4, a driver revision, a box with
    // two messages, and one shared drive with its reservation. Each test overwrites only what its
    // case needs.
    LONG controllers = 1;
    std::u16string slots = u"|PS1|Emulex LP6000 in slot 4|";
    RPC_STATUS driverStatus = 0;
    std::u16string driver = u" |MP|Driver revision 1.21|";
    RPC_STATUS boxStatus = 0;
    std::u16string box = u" |MPSP|Dualroute 2.0|TP|MP1|Veltra box found.|MP2|Detected 4 LUNs.|";
    RPC_STATUS sharedStatus = 0;
    std::u16string summary = u" |TP|";
    std::u16string drives = u" |**|TESTASD0|Drive E:|TP0|";
    std::u16string reserve = u" |**|NUMSHRDRV|1|**|TESTARRT0|Reserve E:||TP0|";
    // Incremented by TestSharedDrives, so tests can check that a run skipped the shared test
    // entirely.
    int sharedCalls = 0;

    RPC_STATUS GetControllerSlots(LONG& count, std::u16string& text) override {
        count = controllers;
        text = slots;
        return 0;
    }
    // The controller number passed in is ignored; the first port is always reported as 0.
    RPC_STATUS GetDriverRevision(LONG, LONG& firstPort, std::u16string& text) override {
        firstPort = 0;
        text = driver;
        return driverStatus;
    }
    RPC_STATUS DetectStorageBox(LONG, std::u16string& text) override {
        text = box;
        return boxStatus;
    }
    // All three texts are filled before the status is returned, even when the status is nonzero.
    // The failing-procedure test therefore shows that the interpreter uses fixed lines rather than
    // these texts.
    RPC_STATUS TestSharedDrives(std::u16string& s, std::u16string& d, std::u16string& r) override {
        ++sharedCalls;
        s = summary;
        d = drives;
        r = reserve;
        return sharedStatus;
    }
};

// The head omits the category's status line, which each test prepends itself. Texts such as
// "Dualroute  Agent Software." keep their double blank exactly.
const Lines kOrrinHead{"Storage Tests",
                       "PASS",
                       " Emulex LP6000 in slot 4",
                       "APASS",
                       "Check Driver.",
                       "MPASS",
                       " Driver revision 1.21",
                       "PASS",
                       "Dualroute  Agent Software.",
                       "MPASS",
                       " Dualroute 2.0",
                       "APASS",
                       "Detect Veltra external storage device.",
                       "MPASS",
                       " Veltra box found.",
                       "MPASS",
                       " Detected 4 LUNs."};

// A two-node run on node 2 calls the shared test and appends its pairs after the head, with no
// separate title pair.
TEST(OrrinStorage, TwoNodeRunOnNode2WithASharedDrive) {
    ScriptedOrrin agent;
    EXPECT_EQ(Utf8(OrrinStorageLines(agent, true, 2)),
              Join({{"PASS"},
                    kOrrinHead,
                    {"PASS", "Verify Shared Storage.", "APASS", " Drive E:", "APASS", " Reserve E:"}}));
}

// The agent passes its shared test when the only drive that failed is not NTFS; the drive's
// failure fails the shared test and the category all the same.
TEST(OrrinStorage, ASharedDriveThatIsNotNtfsFailsTheSharedTest) {
    ScriptedOrrin agent;
    // The drive failure is marked MF0/TF0, and the reservation text announces one drive but holds
    // no reservation entry, so no reservation line appears.
    agent.drives = u" |**|TESTASD0|Drive E:|MF0|The file system type is  FAT .|TF0|";
    agent.reserve = u" |**|NUMSHRDRV|1|";
    EXPECT_EQ(Utf8(OrrinStorageLines(agent, true, 2)),
              Join({{"FAIL"},
                    kOrrinHead,
                    {"FAIL", "Verify Shared Storage.", "AFAIL", " Drive E:", "MFAIL",
                     " The file system type is  FAT ."}}));
}

// With the two-node flag false on node 1 the result ends after the head, and the shared procedure
// is never called.
TEST(OrrinStorage, OneNodeRunNeverCallsTheSharedTest) {
    ScriptedOrrin agent;
    EXPECT_EQ(Utf8(OrrinStorageLines(agent, false, 1)), Join({{"PASS"}, kOrrinHead}));
    EXPECT_EQ(agent.sharedCalls, 0);
}

TEST(OrrinStorage, NoControllerEndsAfterTheSlotLines) {
    ScriptedOrrin agent;
    // With zero controllers and empty slot text, the run stops after one error pair: no driver,
    // box or shared lines, and no shared call.
    agent.controllers = 0;
    agent.slots = u"";
    EXPECT_EQ(Utf8(OrrinStorageLines(agent, true, 2)),
              (Lines{"FAIL", "Storage Tests", "FAIL",
                     "ERROR : No Emulex Adapters Found. No other Storage checks will be preformed."}));
    EXPECT_EQ(agent.sharedCalls, 0);
}

TEST(OrrinStorage, FailingProceduresGiveTheirFixedLines) {
    ScriptedOrrin agent;
    // Nonzero statuses replace the scripted texts with fixed lines. The driver gives an
    // AFAIL/MFAIL pair, the box a single AFAIL error, and the shared status 1722 gives no shared
    // lines at all.
    agent.driverStatus = 31;
    agent.boxStatus = 1722;
    agent.sharedStatus = 1722;
    EXPECT_EQ(Utf8(OrrinStorageLines(agent, true, 2)),
              (Lines{"FAIL", "Storage Tests", "PASS", " Emulex LP6000 in slot 4", "AFAIL", "Check Driver.",
                     "MFAIL", "ERROR : No Driver Information is available.", "AFAIL",
                     "ERROR: Unable to detect the Storage Box."}));
}

TEST(OrrinStorage, ClusdiskRunningSkipsTheSharedTestAndWarns) {
    ScriptedOrrin agent;
    // The box reports TW and a warning message: the shared test is skipped, the category still
    // passes, and the box's warning pair ends the lines.
    agent.box = u" |MPSP|Dualroute 2.0|TW|MW|Clusdisk is running.|";
    const Lines lines = Utf8(OrrinStorageLines(agent, true, 2));
    EXPECT_EQ(agent.sharedCalls, 0);
    EXPECT_EQ(lines.front(), "PASS");
    EXPECT_EQ(Lines(lines.end() - 4, lines.end()),
              (Lines{"AWARN", "Detect Veltra external storage device.", "MWARN", " Clusdisk is running."}));
}

} // namespace
