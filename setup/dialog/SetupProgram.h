#pragma once
// The installer from start to exit: the version check, the INF script, the switches, the
// earlier layout, the section (silently or through dialog 300) and the agent file's attributes.
#include "platform/win32/WinTypes.h"
#include "setup/installer/SetupTexts.h"

#include <optional>
#include <string>
#include <vector>

namespace setup {

class SetupDialog;

// Exit codes besides the engine's: the system refused, no INF script.
inline constexpr int kExitVersionRefused = 1151;
inline constexpr int kExitNoInfScript = 2;

// How the installer talks to its user when it is not silent.
class SetupUi {
public:
    virtual ~SetupUi() = default;
    // A stop message box captioned with text 600.
    virtual void ShowStop(const std::u16string& text) = 0;
    // Shows the dialog until it is closed.
    virtual void RunDialog(SetupDialog& dialog) = 0;
};

struct SetupRun {
    std::optional<std::u16string> programPath; // NT path; the script is looked for beside it
    std::vector<std::string> arguments;        // after the program's own path
    SetupLanguage language = SetupLanguage::English;
    SetupUi* ui = nullptr; // required unless the arguments hold "/silent"
};

int RunSetup(const SetupRun& run);

} // namespace setup
