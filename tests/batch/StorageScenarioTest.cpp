// The storage report of two-node batch runs on the labs, per kit: the Storage category of both
// nodes in the saved report, line by line.
#include "tests/batch/ScenarioLab.h"
#include "tests/interpret/LineTexts.h"

#include <gtest/gtest.h>

#include <cctype>

#include <ostream>
#include <string>

namespace {

using console::store::CMDIEXAMPLEDoc;
using console::store::ReportCategory;
using interpret_test::Join;
using interpret_test::Lines;
using interpret_test::Utf8;

// Kelby has no storage tests: both Storage categories stay empty, which the printed report shows
// as the error line of a node without storage results.
TEST(StorageScenario, KelbyLeavesStorageEmpty) {
    batchtest::ScenarioLab lab("default");
    const std::filesystem::path report = lab.Lab().Folder() / "report.txt";
    const CMDIEXAMPLEDoc document =
        lab.Run("--config kelby --node NODE1 --node NODE2 --report " + report.string());
    EXPECT_EQ(document.configuration, 3);
    for (int node = 1; node <= 2; ++node) {
        EXPECT_EQ(Utf8(document.Lines(node, ReportCategory::Storage)), Lines{}) << "node " << node;
        EXPECT_FALSE(document.Lines(node, ReportCategory::Header).empty()) << "node " << node;
    }
    const std::string printed = batchtest::ReadText(report);
    const std::string error = "FAIL       ERROR: Unable to perform Storage Tests.\n";
    const std::size_t first = printed.find(error);
    ASSERT_NE(first, std::string::npos) << printed;
    EXPECT_NE(printed.find(error, first + 1), std::string::npos) << "one line a node:\n" << printed;
}

struct Scenario {
    const char* lab;       // the folder below labs/
    const char* arguments; // the kit and the nodes
    Lines storage[2];      // the Storage category of node 1 and node 2
};

void PrintTo(const Scenario& scenario, std::ostream* out) {
    *out << scenario.lab << " " << scenario.arguments;
}

// The node lines of a Tessel node of the default lab: its host controller, driver and storage box,
// each found; `status` the category's.
Lines TesselNode(const std::string& status) {
    return {status,  "Storage Tests",
            "PASS",  " Detect: Veltra FC-2100 Fibre Channel Host Adapter",
            "MPASS", " Veltra FC-2100 Fibre Channel Host Adapter  located in slot number(s): 3",
            "APASS", " Check driver.",
            "MPASS", " Detected driver version  2.4"};
}
const Lines kBoxFound{"APASS", " Detect Veltra external storage device.", "MPASS",
                      " Found the device  Veltra Dornhelm FA100 Fibre Array"};
const Lines kDriveE{"APASS", " On Node 2, detect share drive  E:"};
const Lines kDriveF{"APASS", " On Node 2, detect share drive  F:"};
const Lines kReserveDrive1{"APASS", " Perform SCSI Reserve/Release test on Physical Drive  1"};

// Node 2's shared lines are appended to both nodes' Storage; a failing shared result fails node 1's
// status too.
const Lines kFatShared = Join({{"FAIL", " Verify shared storage."},
                               kDriveE,
                               {"AFAIL", " On Node 2, detect share drive  F:", "MFAIL",
                                "The file system type is FAT. The file system type must be NTFS."},
                               kReserveDrive1});
const Lines kIgnoredShared = Join({{"FAIL", " Verify shared storage."},
                                   kDriveE,
                                   kDriveF,
                                   kReserveDrive1,
                                   {"AFAIL", " Perform SCSI Reserve/Release test on Physical Drive  2"}});
const Lines kNoSharedDrive{"FAIL", " Verify shared storage.", "MFAIL", " No shared drive found."};
const Lines kOtherLetterShared = Join({{"FAIL", " Verify shared storage."},
                                       kDriveE,
                                       {"APASS", " On Node 2, detect share drive  G:"},
                                       kReserveDrive1,
                                       {"AFAIL", " Perform SCSI Reserve/Release test on Physical Drive  2"}});
// With the cluster disk driver running the box is not examined and the drives are not tested.
const Lines kClusDiskBox{"AWARN", " Detect Veltra external storage device.", "MWARN",
                         " This operation will not be performed with the MSC clusdisk driver running."};

const Lines kNoEmulex{"FAIL", "Storage Tests", "FAIL",
                      "ERROR : No Emulex Adapters Found. No other Storage checks will be preformed."};

// Both nodes see both shared disks as E: and F: and the reservations hold.
const Lines kSharedPass = Join({{"PASS", " Verify shared storage."},
                                kDriveE,
                                kDriveF,
                                kReserveDrive1,
                                {"APASS", " Perform SCSI Reserve/Release test on Physical Drive  2"}});

// The Marden kit's node lines of a computer of the default lab with a second host controller in
// slot 5 and the redundancy service running, up to the firmware check. `status` the category's,
// `adapter` the adapter test's, which the later Marden checks fail.
const std::string kHostController = " Veltra FC-2100 Fibre Channel Host Adapter  located in slot number(s): ";
Lines MardenHead(const std::string& status, const std::string& adapter, bool secondController = true) {
    return Join({{status, "Storage Tests", adapter, " Detect: Veltra FC-2100 Fibre Channel Host Adapter",
                  "MPASS", kHostController + "3"},
                 secondController
                     ? Lines{"MPASS", kHostController + "5"}
                     : Lines{"MFAIL", "A Second Host Controller is required for the Marden configuration."},
                 {"APASS", " Check driver.", "MPASS", " Detected driver version  2.4", "MPASS",
                  "The software Driver versions are correct for the Marden.", "APASS",
                  " Veltra Fibre Channel Redundancy Service Software", "MPASS",
                  "The Veltra Fibre Channel Redundancy Service is installed and running."}});
}
const Lines kFirmware210{"APASS", "Check Storage Firmware.", "MPASS",
                         "Detected Storage Controller Firmware :  2.10"};
const Lines kOneFirmwareRecord{
    "AFAIL", "Check Storage Firmware.",
    "MFAIL", "Found one storage controller. Two storage controllers are required for Marden.",
    "MPASS", "Detected Storage Controller Firmware :  2.10"};
// Node 2 of the Marden scenarios: both controllers, both array controllers with firmware 2.10.
const Lines kMardenNode2 = Join({MardenHead("PASS", "PASS"), kFirmware210, kBoxFound, kSharedPass});

// The Orrin kit's node lines of a computer with the Emulex adapter in slot 3 and the RS2000
// storage's two logical units behind it.
const Lines kOrrinNode{
    "PASS",  "Storage Tests",
    "PASS",  " Emulex LightPulse LP8000 Fibre Channel Adapter  located in slot number(s): 3",
    "APASS", "Check Driver.",
    "MPASS", " Detected driver revision 1.30a1",
    "PASS",  "Dualroute  Agent Software.",
    "MPASS", " The Dualroute software is installed and running.",
    "APASS", "Detect Veltra external storage device.",
    "MPASS", " Found the device  Veltra Orrin RS2000 RAID Storage",
    "MPASS", " Detected 2 LUNs."};
// Procedure 12's lines stay in node 2's own category.
const Lines kOrrinShared{"PASS",  "Verify Shared Storage.",
                         "APASS", " On Node 2, detect share drive  E:",
                         "APASS", " On Node 2, detect share drive  F:",
                         "APASS", " Perform SCSI Reserve/Release test on Physical Drive  1",
                         "APASS", " Perform SCSI Reserve/Release test on Physical Drive  2"};

const Scenario kScenarios[] = {
    {"default",
     "--config tessel --node NODE1 --node NODE2",
     {Join({TesselNode("PASS"), kBoxFound, kSharedPass}),
      Join({TesselNode("PASS"), kBoxFound, kSharedPass})}},
    {"scenarios/shared-fat-drive",
     "--config tessel --node NODE1 --node NODE2",
     {Join({TesselNode("FAIL"), kBoxFound, kFatShared}), Join({TesselNode("FAIL"), kBoxFound, kFatShared})}},
    {"scenarios/reservations-ignored",
     "--config tessel --node NODE1 --node NODE2",
     {Join({TesselNode("FAIL"), kBoxFound, kIgnoredShared}),
      Join({TesselNode("FAIL"), kBoxFound, kIgnoredShared})}},
    // NODE1 has no host controller: its test stops after the adapter, and node 2 finds no drive
    // shared with it.
    {"scenarios/storage-adapter-missing",
     "--config tessel --node NODE1 --node NODE2",
     {Join({{"FAIL", "Storage Tests", "FAIL", " Detect: Veltra FC-2100 Fibre Channel Host Adapter", "MFAIL",
             " Veltra FC-2100 Fibre Channel Host Adapter  : not found."},
            kNoSharedDrive}),
      Join({TesselNode("FAIL"), kBoxFound, kNoSharedDrive})}},
    // NODE2 sees the data disk as G:, NODE1 as F:: the reserve/release test of that disk fails.
    {"scenarios/other-drive-letter",
     "--config tessel --node NODE1 --node NODE2",
     {Join({TesselNode("FAIL"), kBoxFound, kOtherLetterShared}),
      Join({TesselNode("FAIL"), kBoxFound, kOtherLetterShared})}},
    // The default lab's computers have no Emulex adapter: the Orrin kit stops after the slots.
    {"default", "--config orrin --node NODE1 --node NODE2", {kNoEmulex, kNoEmulex}},
    // NODE1's driver does not tell its version: its adapter test fails after the slot line, it
    // skips the shared test, and node 2 finds no drive shared with it.
    {"scenarios/storage-driver-missing",
     "--config tessel --node NODE1 --node NODE2",
     {Join({{"FAIL", "Storage Tests", "FAIL", " Detect: Veltra FC-2100 Fibre Channel Host Adapter", "MPASS",
             kHostController + "3", "AFAIL", " Check driver.", "MFAIL",
             " The operation failure may be the result of drive not being attached to the controller.",
             "MFAIL", " No driver found for this hardware."},
            kBoxFound,
            kNoSharedDrive}),
      Join({TesselNode("FAIL"), kBoxFound, kNoSharedDrive})}},
    {"scenarios/marden-firmware-2.10",
     "--config marden --node NODE1 --node NODE2",
     {Join({MardenHead("PASS", "PASS"), kFirmware210, kBoxFound, kSharedPass}), kMardenNode2}},
    // A failed Marden check fails the adapter test's line and node 1's category.
    {"scenarios/marden-firmware-1.50",
     "--config marden --node NODE1 --node NODE2",
     {Join({MardenHead("FAIL", "FAIL"),
            {"AFAIL", "Check Storage Firmware.", "MFAIL",
             "Detected Storage Controller Firmware version :  1.50. This is the wrong Storage Controller "
             "firmware "
             "version. Refer to the Veltra web site for version 2.0 or greater."},
            kBoxFound,
            kSharedPass}),
      kMardenNode2}},
    {"scenarios/marden-firmware-different",
     "--config marden --node NODE1 --node NODE2",
     {Join({MardenHead("FAIL", "FAIL"),
            {"AFAIL", "Check Storage Firmware.", "MFAIL",
             "Found different Storage Controller Firmware versions :  2.10 and  1.50"},
            kBoxFound,
            kSharedPass}),
      kMardenNode2}},
    {"scenarios/marden-one-host-controller",
     "--config marden --node NODE1 --node NODE2",
     {Join({MardenHead("FAIL", "FAIL", false), kOneFirmwareRecord, kBoxFound, kSharedPass}), kMardenNode2}},
    // Both host controllers, an array controller behind the first only: one firmware record.
    {"scenarios/marden-one-storage-controller",
     "--config marden --node NODE1 --node NODE2",
     {Join({MardenHead("FAIL", "FAIL"), kOneFirmwareRecord, kBoxFound, kSharedPass}), kMardenNode2}},
    {"scenarios/orrin-emulex-adapter",
     "--config orrin --node NODE1 --node NODE2",
     {kOrrinNode, Join({kOrrinNode, kOrrinShared})}},
    // One node: procedure 12 is not called and the category passes without shared lines.
    {"scenarios/orrin-emulex-adapter", "--config orrin --node NODE1", {kOrrinNode, {}}},
    {"scenarios/clusdisk-running",
     "--config tessel --node NODE1 --node NODE2",
     {Join({TesselNode("PASS"), kClusDiskBox}), Join({TesselNode("PASS"), kClusDiskBox})}},
};

class StorageScenarioRun : public testing::TestWithParam<Scenario> {};

TEST_P(StorageScenarioRun, GivesTheStorageReportItsComputersCallFor) {
    const Scenario& scenario = GetParam();
    batchtest::ScenarioLab lab(scenario.lab);
    const CMDIEXAMPLEDoc document = lab.Run(scenario.arguments);
    for (int node = 1; node <= 2; ++node) {
        EXPECT_EQ(Utf8(document.Lines(node, ReportCategory::Storage)), scenario.storage[node - 1])
            << "node " << node;
    }
}

std::string ScenarioName(const testing::TestParamInfo<Scenario>& info) {
    std::string name = std::string(info.param.lab) + info.param.arguments;
    for (char& c : name) {
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Labs, StorageScenarioRun, testing::ValuesIn(kScenarios), ScenarioName);

} // namespace
