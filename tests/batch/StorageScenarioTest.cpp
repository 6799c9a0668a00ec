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
const Lines kFatShared = Join({{"PASS", " Verify shared storage."},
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

const Scenario kScenarios[] = {
    {"scenarios/shared-fat-drive",
     "--config tessel --node NODE1 --node NODE2",
     {Join({TesselNode("PASS"), kBoxFound, kFatShared}), Join({TesselNode("PASS"), kBoxFound, kFatShared})}},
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
