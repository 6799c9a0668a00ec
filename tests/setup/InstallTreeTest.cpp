// The install tree as a user receives the product: every file the product's script copies is in
// the setup folder beside the script, the console's help file among them.
#include "setup/inf/InfFile.h"
#include "tests/lab/support/NodeProcesses.h"
#include "tests/lab/support/TempLab.h"

#include "platform/text/Utf16.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

TEST(InstallTree, HoldsEveryFileTheProductScriptInstalls) {
    labtest::TempLab prefix;
    const auto [output, status] =
        labtest::RunCommand(std::string(TARN_CMAKE_COMMAND) + " --install " + TARN_BINARY_DIR + " --prefix " +
                            prefix.Folder().string());
    ASSERT_EQ(status, 0) << output;
    const fs::path media = prefix.Folder() / "setup";
    inf::InfFile script;
    std::string problem;
    ASSERT_EQ(inf::InfFile::Parse(ReadBytes(media / "vtarn.inf"), script, problem), 0u) << problem;
    const inf::InfSection* files = script.Find(u"SourceDisksFiles");
    ASSERT_NE(files, nullptr);
    ASSERT_FALSE(files->lines.empty());
    for (const inf::InfLine& line : files->lines) {
        ASSERT_TRUE(line.key.has_value());
        const std::string name = platform::ToUtf8(*line.key);
        EXPECT_TRUE(fs::is_regular_file(media / name)) << name;
    }
    EXPECT_EQ(ReadBytes(media / "vtarn.hlp"),
              ReadBytes(fs::path(TARN_SOURCE_DIR) / "resources/console/vtarn.hlp"));
}

} // namespace
