// Planning a section: what the product's own script asks for, and every kind of script the
// engine refuses before it changes anything, named in its message.
#include "setup/engine/SectionPlan.h"
#include "setup/engine/DirectoryIds.h"
#include "setup/engine/EngineCommandLine.h"
#include "setup/inf/InfFile.h"
#include "tests/lab/support/TempLab.h"
#include "tests/setup/SetupLab.h"

#include "platform/files/NtPath.h"
#include "platform/registry/Registry.h"
#include "platform/win32/WinError.h"

#include <gtest/gtest.h>

namespace {

using infengine::DirectoryIds;
using infengine::SectionPlan;
using setuptest::ProductScript;

// Each test gets a fresh temporary media folder and directory ids rooted at C:\WINNT; every
// expected target path below follows from that root.
class SectionPlanTest : public testing::Test {
protected:
    SectionPlanTest() {
        // The files the product's script copies must exist beside it, or planning fails with
        // ERROR_FILE_NOT_FOUND, as the end of the refusal test shows.
        for (const char* file : {"vtarn", "VtarnSvc.exe", "vtarn.hlp", "Veltra Tarn.url"}) {
            m_media.Write(file, "x\n");
        }
    }

    // Parses and then plans in one call; a parse failure returns its own status and problem, and
    // nothing is planned.
    DWORD Plan(const std::string& text, const std::u16string& section, SectionPlan& plan,
               std::string& problem) {
        inf::InfFile script;
        DWORD status = inf::InfFile::Parse(text, script, problem);
        if (status != ERROR_SUCCESS) {
            return status;
        }
        return infengine::PlanSection(script, section, Folder(), m_directories, plan, problem);
    }

    // The media folder in NT form, the source folder that planned copies are read from, e.g.
    // Folder() + u"\\VtarnSvc.exe".
    std::u16string Folder() const {
        return platform::DriveMap(std::filesystem::path()).ToNt(m_media.Folder());
    }

    labtest::TempLab m_media;
    DirectoryIds m_directories{u"C:\\WINNT"};
};

// Rebuilds UTF-16 text from little-endian byte pairs; an odd last byte is dropped. For example
// bytes 61 00 00 00 give u"a\0".
std::u16string Utf16Value(const std::vector<BYTE>& data) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    }
    return text;
}

TEST_F(SectionPlanTest, TheProductsScriptInstallsItsFilesKeyAndLink) {
    SectionPlan plan;
    std::string problem;
    ASSERT_EQ(Plan(ProductScript(), u"DefaultInstall", plan, problem), ERROR_SUCCESS) << problem;
    ASSERT_EQ(plan.copies.size(), 4u);
    EXPECT_EQ(plan.copies[1].source, Folder() + u"\\VtarnSvc.exe");
    EXPECT_EQ(plan.copies[1].target, u"C:\\Program Files\\Veltra\\vtarn\\VtarnSvc.exe");
    EXPECT_EQ(plan.copies[3].target,
              u"C:\\WINNT\\Profiles\\All Users\\Start Menu\\Programs\\Veltra Tarn.url");
    ASSERT_EQ(plan.registryWrites.size(), 2u);
    EXPECT_EQ(plan.registryWrites[0].key, u"SOFTWARE\\Veltra\\Tarn");
    EXPECT_EQ(plan.registryWrites[0].name, u"InstallDir");
    EXPECT_EQ(plan.registryWrites[0].type, REG_SZ);
    // REG_SZ data keeps its terminating null: the path has 29 characters, and the null makes 30.
    EXPECT_EQ(Utf16Value(plan.registryWrites[0].data),
              std::u16string(u"C:\\Program Files\\Veltra\\vtarn\0", 30));
    EXPECT_TRUE(plan.fileRemovals.empty());

    // The same plan object is reused; the empty copies and the four removals show the second call
    // replaces what the first planned.
    ASSERT_EQ(Plan(ProductScript(), u"DefaultUninstall", plan, problem), ERROR_SUCCESS) << problem;
    EXPECT_EQ(plan.fileRemovals.size(), 4u);
    ASSERT_EQ(plan.registryRemovals.size(), 1u);
    EXPECT_EQ(plan.registryRemovals[0].key, u"SOFTWARE\\Veltra\\Tarn");
    // No value name: the removal takes the whole key.
    EXPECT_FALSE(plan.registryRemovals[0].name);
    EXPECT_TRUE(plan.copies.empty());
}

TEST_F(SectionPlanTest, ValueTypesAndSubstitutions) {
    // Only the [ProductKey] header is replaced, by itself plus four lines, so these lines come
    // first in the section; with the script's own two entries that makes six writes.
    std::string script =
        ProductScript("[ProductKey]\n", "[ProductKey]\n"
                                        "HKLM,\"S\\%Provider%\",Count,0x00010001,42\n"
                                        "HKLM,\"S\",Path,0x00020000,\"%%SystemRoot%%\\%11%\"\n"
                                        "HKLM,\"S\",List,0x00010000,\"a\",\"b\"\n"
                                        "HKLM,\"S\\Empty\"\n");
    SectionPlan plan;
    std::string problem;
    ASSERT_EQ(Plan(script, u"DefaultInstall", plan, problem), ERROR_SUCCESS) << problem;
    ASSERT_EQ(plan.registryWrites.size(), 6u);
    // %Provider% is substituted from [Strings] inside the quoted key name.
    EXPECT_EQ(plan.registryWrites[0].key, u"S\\Veltra");
    EXPECT_EQ(plan.registryWrites[0].type, REG_DWORD);
    // Type 0x00010001 makes a REG_DWORD, and 42 is stored little-endian in four bytes.
    EXPECT_EQ(plan.registryWrites[0].data, (std::vector<BYTE>{42, 0, 0, 0}));
    EXPECT_EQ(plan.registryWrites[1].type, REG_EXPAND_SZ);
    // %% gives one literal percent sign and %11% becomes C:\WINNT\SYSTEM32; 12 + 1 + 17 characters
    // plus the null make 31.
    EXPECT_EQ(Utf16Value(plan.registryWrites[1].data),
              std::u16string(u"%SystemRoot%\\C:\\WINNT\\SYSTEM32\0", 31));
    EXPECT_EQ(plan.registryWrites[2].type, REG_MULTI_SZ);
    // A REG_MULTI_SZ ends each string with a null and the list with one more: a, b give a\0b\0\0,
    // five units.
    EXPECT_EQ(Utf16Value(plan.registryWrites[2].data), std::u16string(u"a\0b\0\0", 5));
    // A line with only a root and a key plans the key with no value.
    EXPECT_TRUE(plan.registryWrites[3].keyOnly);
}

TEST_F(SectionPlanTest, RefusesWhatItDoesNotCarryOutByName) {
    struct Case {
        std::string from, to;
        std::u16string section;
        DWORD status;
        const char* problem;
    };
    // Each case changes the product's script in one place (an empty from leaves it as it is) and
    // names the status expected and a part of the message.
    const Case cases[] = {
        {"AddReg=ProductKey", "AddReg=ProductKey\nRenFiles=x", u"DefaultInstall", ERROR_NOT_SUPPORTED,
         "[DefaultInstall] line 10: directive RenFiles is not supported"},
        {"DelReg=ProductKeyRemoval", "ProfileItems=Link", u"DefaultUninstall", ERROR_NOT_SUPPORTED,
         "directive ProfileItems is not supported"},
        {"Provider=%Provider%", "LayoutFile=layout.inf", u"DefaultInstall", ERROR_NOT_SUPPORTED,
         "LayoutFile is not supported"},
        {"Signature=\"$Windows NT$\"", "Signature=\"$Windows 95$\"", u"DefaultInstall", ERROR_BAD_FORMAT,
         "signature $Windows 95$ is neither"},
        {"", "", u"NoSuchSection", ERROR_NOT_FOUND, "no section [NoSuchSection]"},
        {"CopyFiles=ProgramFiles,", "CopyFiles=Missing,", u"DefaultInstall", ERROR_BAD_FORMAT,
         "CopyFiles names section [Missing], which does not exist"},
        {"CopyFiles=ProgramFiles,", "CopyFiles=@vtarn,", u"DefaultInstall", ERROR_NOT_SUPPORTED,
         "single files (@vtarn) are not supported"},
        {"ProgramFiles=24,", "ProgramFiles=16422,", u"DefaultInstall", ERROR_NOT_SUPPORTED,
         "directory id 16422 is not supported"},
        {"\"%Version%\"", "\"%Release%\"", u"DefaultInstall", ERROR_BAD_FORMAT,
         "no string %Release% in [Strings]"},
        {"HKLM,\"SOFTWARE\\Veltra\\Tarn\",Version", "HKCR,\"x\",Version", u"DefaultInstall",
         ERROR_NOT_SUPPORTED, "registry root HKCR is not supported"},
        {"InstallDir,,", "InstallDir,0x00000001,", u"DefaultInstall", ERROR_NOT_SUPPORTED,
         "AddReg flags 0x00000001 are not supported"},
        {"HKLM,\"SOFTWARE\\Veltra\\Tarn\"\n", "HKLM,\"SOFTWARE\\Veltra\\Tarn\",,0x2\n", u"DefaultUninstall",
         ERROR_NOT_SUPPORTED, "DelReg flags are not supported"},
        {"vtarn.hlp\n", "vtarn.hlp,,,0x8\n", u"DefaultInstall", ERROR_NOT_SUPPORTED, "copy flags 0x8"},
        {"vtarn.hlp\n", "vtarn.hlp\nreadme.txt\n", u"DefaultInstall", ERROR_BAD_FORMAT,
         "readme.txt is not listed in [SourceDisksFiles]"},
        {"vtarn.hlp\n", "..\\..\\boot.ini\n", u"DefaultInstall", ERROR_BAD_FORMAT, "is not a file name"},
        {"vtarn.hlp=1", "vtarn.hlp=2", u"DefaultInstall", ERROR_BAD_FORMAT, "disk 2 of vtarn.hlp is not in"},
    };
    for (const Case& c : cases) {
        SectionPlan plan;
        std::string problem;
        EXPECT_EQ(Plan(ProductScript(c.from, c.to), c.section, plan, problem), c.status) << c.to;
        // find of an empty expected text always succeeds, so only the status is checked for such
        // cases.
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
    // A source file that is not beside the script.
    std::filesystem::remove(m_media.Folder() / "vtarn.hlp");
    SectionPlan plan;
    std::string problem;
    EXPECT_EQ(Plan(ProductScript(), u"DefaultInstall", plan, problem), ERROR_FILE_NOT_FOUND);
    EXPECT_NE(problem.find("vtarn.hlp is missing"), std::string::npos) << problem;
}

TEST(EngineCommandLine, TakesTheRestOfTheLineAsThePath) {
    struct Case {
        std::vector<std::string> arguments;
        bool accepted;
        const char* problem;
    };
    // The first case splits the path at a blank into two arguments; the engine joins what follows
    // the mode with one space, as checked after the loop.
    const Case cases[] = {
        {{"setupapi.dll,InstallHinfSection", "DefaultInstall", "128", "Z:\\setup", "media\\vtarn.inf"},
         true,
         ""},
        {{"SETUPX.DLL,InstallHinfSection", "DefaultUninstall", "128", "A:\\x.inf"}, true, ""},
        {{"shell32.dll,Control_RunDLL", "x", "128", "A:\\x.inf"},
         false,
         "entry point shell32.dll,Control_RunDLL"},
        {{"setupapi.dll,InstallHinfSection", "DefaultInstall", "132", "A:\\x.inf"}, false, "mode 132"},
        {{"setupapi.dll,InstallHinfSection", "DefaultInstall"}, false, "expected ENTRY SECTION MODE PATH"},
    };
    for (const Case& c : cases) {
        std::string problem;
        std::optional<infengine::EngineRequest> request =
            infengine::ParseEngineCommandLine(c.arguments, problem);
        EXPECT_EQ(request.has_value(), c.accepted) << problem;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
    std::string problem;
    std::optional<infengine::EngineRequest> request =
        infengine::ParseEngineCommandLine(cases[0].arguments, problem);
    ASSERT_TRUE(request);
    // "Z:\setup" and "media\vtarn.inf" rejoined with a single blank.
    EXPECT_EQ(request->scriptPath, u"Z:\\setup media\\vtarn.inf");
    EXPECT_EQ(request->section, u"DefaultInstall");
}

} // namespace
