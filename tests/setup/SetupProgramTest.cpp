// setup's run from start to exit with its windows, in this process: the user's clicks come from
// a stand-in for the user, the work is done on a lab workstation by the real engine.
#include "tests/setup/SetupLab.h"
#include "tests/support/QtApplication.h"

#include "platform/files/NtPath.h"
#include "platform/text/Utf16.h"
#include "setup/dialog/SetupDialog.h"
#include "setup/dialog/SetupProgram.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <filesystem>

namespace setuptest {
namespace {

namespace fs = std::filesystem;
using setup::SetupLanguage;

// Remembers what setup showed and, when asked to, presses Install before closing the dialog.
class StandInUser : public setup::SetupUi {
public:
    // pressInstall decides whether RunDialog clicks Install before it clicks Exit. Without
    // Install, the dialog is only looked at and then closed.
    explicit StandInUser(bool pressInstall) : m_pressInstall(pressInstall) {}

    // Each stop message is kept in the order setup showed it. The tests compare the whole list, so
    // a second message would fail them.
    void ShowStop(const std::u16string& text) override { stops.push_back(text); }

    // Stands in for the user while setup waits. The dialog is counted and its title is taken
    // before any click. It is shown, and Install is optionally pressed. Then Exit is always
    // pressed, so the dialog closes and RunSetup can go on to return its exit code.
    void RunDialog(setup::SetupDialog& dialog) override {
        ++dialogs;
        title = dialog.Title()->text().toStdU16String();
        dialog.show();
        if (m_pressInstall) {
            QTest::mouseClick(dialog.InstallButton(), Qt::LeftButton);
            // The status is read as soon as the Install click returns. The tests therefore expect
            // the click's work to have set the final status by then.
            status = dialog.Status()->text().toStdU16String();
        }
        QTest::mouseClick(dialog.ExitButton(), Qt::LeftButton);
    }

    // These fields stay empty or zero when setup refuses before any dialog. title and status are
    // only filled by RunDialog, and status only when Install was pressed.
    std::vector<std::u16string> stops;
    int dialogs = 0;
    std::u16string title;
    std::u16string status;

private:
    bool m_pressInstall;
};

class SetupProgramTest : public SetupLab {
protected:
    // The Qt application must exist before setup builds any dialog widgets.
    SetupProgramTest() { qttest::EnsureQtApplication(); }

    // Runs setup as if it were the program `program` (a Linux path) with `arguments`.
    int Run(const fs::path& program, std::vector<std::string> arguments, StandInUser& user,
            SetupLanguage language = SetupLanguage::English) {
        setup::SetupRun run;
        // The program's Linux path is given to setup as the NT path this process's drive map makes
        // of it. Setup then looks for its files beside that path.
        run.programPath = platform::DriveMap::ForThisProcess().ToNt(program);
        run.arguments = std::move(arguments);
        run.language = language;
        run.ui = &user;
        return setup::RunSetup(run);
    }
};

TEST_F(SetupProgramTest, UninstallWithoutSilentShowsTheDialogAndRemovesWhenInstallIsPressed) {
    StartWorkstation();
    WriteMedia();
    // The setup program first installs silently, so there is something for /u to remove. Its
    // output is printed only if it fails.
    ASSERT_EQ(RunSetupProgram("/silent"), 0) << m_lastOutput;
    ASSERT_TRUE(fs::exists(OnDriveC("Program Files/Veltra/vtarn/vtarn")));

    StandInUser user(true);
    EXPECT_EQ(Run(Media() / "setup", {"/u"}, user), 0);
    EXPECT_EQ(user.dialogs, 1);
    EXPECT_EQ(user.status, u"Installation was successful.");
    EXPECT_FALSE(fs::exists(OnDriveC("Program Files")));
    EXPECT_FALSE(KeyExists(u"SOFTWARE\\Veltra\\Tarn"));
}

TEST_F(SetupProgramTest, ASilentInTheProgramsOwnPathIsNoSwitch) {
    StartWorkstation();
    WriteMedia();
    // The copied setup sits under the folders "silent" and "u". Its own path therefore contains
    // words spelt like the switches, but no argument carries them.
    fs::path folder = m_lab.Folder() / "x" / "silent" / "u";
    fs::create_directories(folder);
    // Every media file is copied next to the relocated setup, so it finds its script there as it
    // would on the media.
    for (const fs::directory_entry& entry : fs::directory_iterator(Media())) {
        fs::copy_file(entry.path(), folder / entry.path().filename());
    }
    StandInUser user(false);
    EXPECT_EQ(Run(folder / "setup", {}, user), 0);
    EXPECT_EQ(user.dialogs, 1); // not silent: the dialog came, and nothing ran without a click
    EXPECT_FALSE(fs::exists(OnDriveC("Program Files")));
}

TEST_F(SetupProgramTest, TheTitleIsTheScriptsNameWithSetupAndSetupAloneForAnEmptyName) {
    StartWorkstation();
    struct Case {
        std::string name; // the NAME line of [Strings]
        std::u16string title;
    };
    // Only a NAME with text gives "<name> Setup". An empty quoted NAME, a NAME with nothing after
    // "=", and no NAME line at all each fall back to plain "Setup".
    const Case cases[] = {
        {"NAME=\"Veltra Tarn\"", u"Veltra Tarn Setup"},
        {"NAME=\"\"", u"Setup"},
        {"NAME=", u"Setup"},
        {"", u"Setup"},
    };
    for (const Case& c : cases) {
        // Each case gives c.name where the media's script had its NAME line. The empty case leaves
        // the script with no NAME line at all.
        WriteMedia(ProductScript("NAME=\"Veltra Tarn\"", c.name));
        StandInUser user(false);
        EXPECT_EQ(Run(Media() / "setup", {}, user), 0);
        EXPECT_EQ(user.title, c.title) << c.name;
    }
}

TEST_F(SetupProgramTest, TheDialogsExitCodeIsOneWhenTheSectionFailedWithOne) {
    StartWorkstation();
    // UpdateInis=Groups is added after AddReg. The run ends with exit code 1 and the failed
    // status, and no Program Files folder is left on C.
    WriteMedia(ProductScript("AddReg=ProductKey", "AddReg=ProductKey\nUpdateInis=Groups"));
    StandInUser user(true);
    EXPECT_EQ(Run(Media() / "setup", {}, user), 1);
    EXPECT_EQ(user.status, u"Installation failed.");
    EXPECT_FALSE(fs::exists(OnDriveC("Program Files")));
}

TEST_F(SetupProgramTest, RefusalsShowAStopMessageInTheUsersLanguage) {
    StartWorkstation();
    WriteMedia();
    // Without vtarn.inf on the media, setup refuses before any dialog. Each language shows exactly
    // one stop message and the run returns kExitNoInfScript.
    fs::remove(Media() / "vtarn.inf");
    struct Case {
        SetupLanguage language;
        std::u16string text;
    };
    const Case cases[] = {
        {SetupLanguage::English, u"Couldn't find the INF file."},
        {SetupLanguage::Japanese, u"INF ファイルが見つかりません。"},
    };
    for (const Case& c : cases) {
        StandInUser user(true);
        EXPECT_EQ(Run(Media() / "setup", {}, user, c.language), setup::kExitNoInfScript);
        EXPECT_EQ(user.stops, std::vector<std::u16string>{c.text});
        EXPECT_EQ(user.dialogs, 0);
    }
}

TEST_F(SetupProgramTest, AVersionTheCheckRefusesEndsWith1151) {
    // The workstation reports NT 3.50, just below the 3.51 the version check accepts. Setup stops
    // with one message and no dialog.
    StartWorkstation("[os]\nversion = \"3.50\"\nproduct_type = \"WinNT\"\n");
    WriteMedia();
    StandInUser user(true);
    EXPECT_EQ(Run(Media() / "setup", {}, user), 1151);
    EXPECT_EQ(user.stops,
              std::vector<std::u16string>{u"This program only runs under Windows 95, Windows NT 3.51 or "
                                          u"Windows NT 4.0 or better."});
    EXPECT_EQ(user.dialogs, 0);
}

} // namespace
} // namespace setuptest
