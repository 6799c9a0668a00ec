// setup: installs the product on this computer (the lab's workstation) by running the INF
// script beside it through the INF engine, or removes it again with "/u"; "/silent" runs
// without windows. Exit code: 1151 on a system it does not run on, 2 without an INF script,
// the engine's exit code in silent mode, else 1 when the section failed with 1 and 0 otherwise.
#include "setup/dialog/SetupDialog.h"
#include "setup/dialog/SetupProgram.h"
#include "setup/installer/InfScript.h"
#include "setup/installer/SetupSwitches.h"
#include "widgets/Display.h"

#include "resources/setup/en/StringIds.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr const char* kUsage =
    "usage: setup [/silent] [/u]\n"
    "Installs the product from the INF script beside this program (setup.inf, else the first\n"
    "*.inf of its folder) on this computer, after removing what an earlier installation layout\n"
    "left. /u removes the product instead (the script's DefaultUninstall section). /silent\n"
    "shows no window and runs the section at once. Switches are whole arguments, as written.\n"
    "Exit code: 1151 the system is not one setup runs on, 2 no INF script; with /silent the\n"
    "INF engine's exit code (2 when it cannot be started); else 1 when the section failed\n"
    "with 1, and 0; 1 as well when there is no display to show the dialog on.\n";

class WindowUi : public setup::SetupUi {
public:
    explicit WindowUi(setup::SetupLanguage language) : m_language(language) {}

    void ShowStop(const std::u16string& text) override {
        QMessageBox box(QMessageBox::Critical,
                        QString::fromStdU16String(setup::SetupText(m_language, setup_strings_en::kSetup)),
                        QString::fromStdU16String(text), QMessageBox::Ok);
        box.exec();
    }

    void RunDialog(setup::SetupDialog& dialog) override { dialog.exec(); }

private:
    setup::SetupLanguage m_language;
};

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    setup::SetupRun run;
    run.programPath = setup::ProgramPath();
    run.arguments.assign(argv + 1, argv + argc);
    run.language = setup::LanguageFromLocale();
    // Windows only when there is someone to see them: "/silent" needs no display at all.
    std::unique_ptr<QApplication> application;
    std::unique_ptr<WindowUi> ui;
    if (!setup::ParseSetupSwitches(run.arguments).silent) {
        if (!widgets::HasDisplay()) {
            std::fputs("setup: there is no display to show the dialog on; use /silent to run without it\n",
                       stderr);
            return 1;
        }
        application = std::make_unique<QApplication>(argc, argv);
        ui = std::make_unique<WindowUi>(run.language);
        run.ui = ui.get();
    }
    return setup::RunSetup(run);
}
