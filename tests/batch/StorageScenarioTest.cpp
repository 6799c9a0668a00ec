// The storage report of two-node batch runs on the labs, per kit: the Storage category of both
// nodes in the saved report, line by line.
#include "tests/batch/ScenarioLab.h"
#include "tests/interpret/LineTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using console::store::CMDIEXAMPLEDoc;
using console::store::ReportCategory;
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

} // namespace
