// setup and its engine on a lab workstation, run as a user runs them: the program from its
// installation folder, checked through the workstation's drives and registry.
#include "tests/setup/SetupLab.h"

#include "platform/files/Directories.h"
#include "platform/registry/Registry.h"
#include "platform/win32/WinError.h"

#include <filesystem>

namespace setuptest {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kProductKey[] = u"SOFTWARE\\Veltra\\Tarn";
constexpr char16_t kVeltraKey[] = u"SOFTWARE\\Veltra";
constexpr char16_t kRecordKey[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\vtarn.inf";
// Paths relative to drive C, with forward slashes because OnDriveC builds Linux paths.
constexpr const char* kProgramFolder = "Program Files/Veltra/vtarn";
constexpr const char* kLink = "WINNT/Profiles/All Users/Start Menu/Programs/Veltra Tarn.url";

// Reads a string value under HKLM; the markers "(no key)" and "(no value)" make a failed
// expectation show which part is missing.
std::u16string ValueText(const char16_t* keyPath, const char16_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return u"(no key)";
    }
    char16_t buffer[256] = {};
    // One char16_t of the zeroed buffer stays out of reach, so the text stays null-terminated even
    // when the value fills the rest.
    DWORD size = sizeof(buffer) - sizeof(char16_t);
    LSTATUS status = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? std::u16string(buffer) : u"(no value)";
}

class SetupLabTest : public SetupLab {
protected:
    void ExpectInstalled() {
        for (const char* file : {"vtarn", "VtarnSvc.exe", "vtarn.hlp"}) {
            EXPECT_TRUE(fs::is_regular_file(OnDriveC(kProgramFolder) / file)) << file;
        }
        EXPECT_TRUE(fs::is_regular_file(OnDriveC(kLink)));
        EXPECT_EQ(ValueText(kProductKey, u"InstallDir"), u"C:\\Program Files\\Veltra\\vtarn");
        EXPECT_EQ(ValueText(kProductKey, u"Version"), u"0.1");
    }
};

TEST_F(SetupLabTest, InstallThenUninstallLeavesTheWorkstationAsItWas) {
    StartWorkstation();
    WriteMedia();
    // The snapshots must match again after removal, so uninstall also deletes the folders and keys
    // the install created, SOFTWARE\Veltra among them.
    std::vector<std::string> drivesBefore = DriveEntries();
    std::string registryBefore = RegistryImage();

    ASSERT_EQ(RunSetupProgram("/silent"), 0) << m_lastOutput;
    ExpectInstalled();
    // Installing also creates the record under Uninstall, and removal takes it away.
    EXPECT_TRUE(KeyExists(kRecordKey));

    ASSERT_EQ(RunSetupProgram("/silent /u"), 0) << m_lastOutput;
    EXPECT_FALSE(fs::exists(OnDriveC("Program Files")));
    EXPECT_FALSE(fs::exists(OnDriveC("WINNT/Profiles")));
    EXPECT_FALSE(KeyExists(kProductKey));
    EXPECT_FALSE(KeyExists(kVeltraKey));
    EXPECT_FALSE(KeyExists(kRecordKey));
    EXPECT_EQ(DriveEntries(), drivesBefore);
    EXPECT_EQ(RegistryImage(), registryBefore);
}

TEST_F(SetupLabTest, RunningTwiceInstallsOnceAndTheEarlierLayoutGoesWithoutComplaint) {
    StartWorkstation();
    WriteMedia();
    // What the earlier installation layout left: five files and their folder, a key, a shortcut.
    fs::path earlier = OnDriveC("WINNT/system32/VLTTARN");
    fs::create_directories(earlier);
    for (const char* file : {"vtarn.dll", "vtarn.exe", "vtarn.hlp", "vtarnsvc.exe", "vltutil.dll"}) {
        // m_lab.Write takes a path relative to the lab folder, hence fs::relative.
        m_lab.Write(fs::relative(earlier / file, m_lab.Folder()).string(), "old\n");
    }
    fs::path shortcut =
        OnDriveC("WINNT/Profiles/All Users/Start Menu/Programs/Veltra System Tools/Veltra Tarn.lnk");
    m_lab.Write(fs::relative(shortcut, m_lab.Folder()).string(), "old\n");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Veltra\\Toolbay\\VLTTARNTL", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);

    // The first run takes away the earlier layout's folder, shortcut and key.
    ASSERT_EQ(RunSetupProgram("/silent"), 0) << m_lastOutput;
    EXPECT_FALSE(fs::exists(earlier));
    EXPECT_FALSE(fs::exists(shortcut));
    EXPECT_FALSE(KeyExists(u"SOFTWARE\\Veltra\\Toolbay\\VLTTARNTL"));
    // A second run over the finished install must succeed and leave the product's files, key and
    // link in place.
    ASSERT_EQ(RunSetupProgram("/silent"), 0) << m_lastOutput;
    ExpectInstalled();

    // The second run found the product's files in place; they are still the product's.
    ASSERT_EQ(RunSetupProgram("/silent /u"), 0) << m_lastOutput;
    EXPECT_FALSE(fs::exists(OnDriveC(kProgramFolder)));
    EXPECT_FALSE(fs::exists(OnDriveC(kLink)));
    EXPECT_FALSE(KeyExists(kProductKey));
}

TEST_F(SetupLabTest, UninstallTakesOnlyWhatTheInstallCreated) {
    StartWorkstation();
    WriteMedia();
    // A file and a value that were there before the product: they stay after its removal.
    m_lab.Write("state/ADMINWS/drives/C/Program Files/Veltra/vtarn/notes.txt", "mine\n");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kVeltraKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    // Six bytes: u"me" is two UTF-16 units plus the terminating null, two bytes each.
    ASSERT_EQ(RegSetValueExW(key, u"Owner", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"me"), 6),
              ERROR_SUCCESS);
    RegCloseKey(key);

    ASSERT_EQ(RunSetupProgram("/silent"), 0) << m_lastOutput;
    ASSERT_EQ(RunSetupProgram("/silent /u"), 0) << m_lastOutput;
    EXPECT_TRUE(fs::is_regular_file(OnDriveC(kProgramFolder) / "notes.txt"));
    EXPECT_FALSE(fs::exists(OnDriveC(kProgramFolder) / "vtarn"));
    EXPECT_EQ(ValueText(kVeltraKey, u"Owner"), u"me");
    EXPECT_FALSE(KeyExists(kProductKey));
}

TEST_F(SetupLabTest, SwitchesAreWholeArguments) {
    StartWorkstation();
    WriteMedia();
    ASSERT_EQ(RunSetupProgram("/silent"), 0) << m_lastOutput;
    // Arguments that merely contain a switch: an install again, not a removal.
    ASSERT_EQ(RunSetupProgram("/silent /usr/x /unattended"), 0) << m_lastOutput;
    ExpectInstalled();
    // /U in capitals is not the removal switch either.
    ASSERT_EQ(RunSetupProgram("/silent /U"), 0) << m_lastOutput;
    ExpectInstalled();
}

TEST_F(SetupLabTest, RefusalsChangeNothingAndGiveTheirExitCodes) {
    StartWorkstation();
    struct Case {
        const char* what;
        std::optional<std::string> script; // vtarn.inf in the media; nullopt: none
        const char* removed;               // a file taken out of the media, or ""
        int exitCode;
        const char* saying; // part of what setup or the engine writes
    };
    const Case cases[] = {
        {"an unsupported directive", ProductScript("AddReg=ProductKey", "AddReg=ProductKey\nRenFiles=Old"),
         "", 1, "directive RenFiles is not supported"},
        {"an unsupported registry root",
         ProductScript("HKLM,\"SOFTWARE\\Veltra\\Tarn\",Version", "HKCU,\"x\",Version"), "", 1,
         "registry root HKCU is not supported"},
        {"a file the script names is missing", ProductScript(), "vtarn.hlp", 1, "vtarn.hlp is missing"},
        {"no INF script", std::nullopt, "", 2, "Couldn't find the INF file."},
        {"no engine beside setup", ProductScript(), "rundll32", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With no script, an empty vtarn.inf is written and then removed below.
        WriteMedia(c.script.value_or(""));
        if (!c.script) {
            fs::remove(Media() / "vtarn.inf");
        }
        if (*c.removed != '\0') {
            fs::remove(Media() / c.removed);
        }
        std::vector<std::string> drivesBefore = DriveEntries();
        std::string registryBefore = RegistryImage();
        EXPECT_EQ(RunSetupProgram("/silent"), c.exitCode) << m_lastOutput;
        EXPECT_NE(m_lastOutput.find(c.saying), std::string::npos) << m_lastOutput;
        EXPECT_EQ(DriveEntries(), drivesBefore);
        EXPECT_EQ(RegistryImage(), registryBefore);
    }
}

TEST_F(SetupLabTest, AStepThatFailsTakesBackWhatTheRunCreated) {
    StartWorkstation();
    WriteMedia();
    // A folder where the help file goes: the third copy fails after two have been made.
    fs::create_directories(OnDriveC(kProgramFolder) / "vtarn.hlp");
    std::vector<std::string> drivesBefore = DriveEntries();
    std::string registryBefore = RegistryImage();
    EXPECT_EQ(RunSetupProgram("/silent"), 1) << m_lastOutput;
    EXPECT_NE(m_lastOutput.find("copying"), std::string::npos) << m_lastOutput;
    EXPECT_EQ(DriveEntries(), drivesBefore);
    EXPECT_EQ(RegistryImage(), registryBefore);
    // A failed run writes no record under Uninstall.
    EXPECT_FALSE(KeyExists(kRecordKey));
}

TEST_F(SetupLabTest, AWindowsVersionTheCheckRefusesExits1151) {
    StartWorkstation("[os]\nversion = \"3.50\"\nproduct_type = \"WinNT\"\n");
    WriteMedia();
    // A Linux exit status keeps the low eight bits of the code (setup returns 1151 itself).
    EXPECT_EQ(RunSetupProgram("/silent"), 1151 % 256) << m_lastOutput;
    EXPECT_NE(m_lastOutput.find("This program only runs under Windows 95"), std::string::npos)
        << m_lastOutput;
    EXPECT_FALSE(fs::exists(OnDriveC("Program Files")));
}

TEST_F(SetupLabTest, TheAgentFileIsWritableAfterEveryRun) {
    StartWorkstation();
    WriteMedia();
    ASSERT_EQ(RunSetupProgram("/silent"), 0) << m_lastOutput;
    const char16_t agent[] = u"C:\\Program Files\\Veltra\\vtarn\\VtarnSvc.exe";
    ASSERT_TRUE(SetFileAttributesW(agent, FILE_ATTRIBUTE_READONLY));
    // The product's agent file is made read-only before the second run.
    ASSERT_EQ(GetFileAttributesW(agent), FILE_ATTRIBUTE_READONLY);
    ASSERT_EQ(RunSetupProgram("/silent"), 0) << m_lastOutput;
    // The second run leaves the agent file with normal attributes again.
    EXPECT_EQ(GetFileAttributesW(agent), FILE_ATTRIBUTE_NORMAL);
}

} // namespace
} // namespace setuptest
