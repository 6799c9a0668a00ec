/*
 * Runs the installer from start to exit. It parses the switches, then refuses an unreadable or
 * unaccepted system version and a missing INF script, each with its own exit code. It then clears
 * the earlier layout and builds the engine command line for the install or uninstall section. That
 * section runs silently or through the dialog, and the agent file's attributes are reset at the
 * end.
 */
#include "setup/dialog/SetupProgram.h"

#include "platform/text/Utf16.h"
#include "platform/version/Version.h"
#include "platform/win32/LastError.h"
#include "resources/setup/en/StringIds.h"
#include "setup/dialog/SetupDialog.h"
#include "setup/installer/EarlierLayout.h"
#include "setup/installer/InfScript.h"
#include "setup/installer/SectionRunner.h"
#include "setup/installer/SetupSwitches.h"
#include "setup/installer/VersionCheck.h"

#include <cstdio>

namespace setup {
namespace {

namespace ids = setup_strings_en;

// A refusal at start: a stop message box, or in silent mode a line on standard error, so
// that an unattended installation never waits for a click.
void Refuse(const SetupRun& run, bool silent, UINT textId) {
    // The text is looked up in the run's language. In silent mode it is written to standard error
    // as UTF-8.
    std::u16string text = SetupText(run.language, textId);
    if (silent) {
        std::fprintf(stderr, "setup: %s\n", platform::ToUtf8(text).c_str());
    } else {
        run.ui->ShowStop(text);
    }
}

} // namespace

int RunSetup(const SetupRun& run) {
    SetupSwitches switches = ParseSetupSwitches(run.arguments);
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExW(&version)) {
        // Without a version record the check cannot pass; the reason goes to standard error.
        std::fprintf(stderr, "setup: the version record cannot be read (error %u)\n", GetLastError());
        Refuse(run, switches.silent, ids::kWindowsVersionRefused);
        return kExitVersionRefused;
    }
    if (!IsVersionAccepted(version)) {
        Refuse(run, switches.silent, ids::kWindowsVersionRefused);
        return kExitVersionRefused;
    }
    // With no program path there is nowhere to look for the script, so it counts as missing.
    std::optional<std::u16string> script = run.programPath ? FindInfScript(*run.programPath) : std::nullopt;
    if (!script) {
        Refuse(run, switches.silent, ids::kNoInfScript);
        return kExitNoInfScript;
    }
    RemoveEarlierLayout();
    std::u16string commandLine = EngineCommandLine(
        version.dwPlatformId, switches.uninstall ? kUninstallSection : kInstallSection, *script);
    int exitCode = 0;
    if (switches.silent) {
        // The engine's status becomes the exit code directly, and no step callback is passed.
        exitCode = static_cast<int>(RunInfSection(commandLine, nullptr));
    } else {
        SetupDialog dialog(
            run.language, ReadInfBanner(*script),
            [&commandLine](const std::function<void()>& step) { return RunInfSection(commandLine, step); });
        run.ui->RunDialog(dialog);
        // Only outcome 1 is passed on; every other outcome exits with 0.
        exitCode = dialog.Outcome() == 1 ? 1 : 0;
    }
    // Runs on both paths, whatever the section's outcome.
    ResetAgentAttributes();
    return exitCode;
}

} // namespace setup
