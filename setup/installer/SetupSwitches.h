#pragma once
// The installer's switches: "/silent" (no windows; the section runs at once) and "/u" (the
// removal section instead of the install section). Each is a whole argument after the
// program's own path, spelt exactly so (case matters): an argument that merely contains one,
// such as "/usr/x" or "/unattended", and a program path such as "/silent/setup", are no switch.
#include <string>
#include <vector>

namespace setup {

struct SetupSwitches {
    bool silent = false;
    bool uninstall = false;
};

// `arguments`: the command line's arguments after the program's own path.
SetupSwitches ParseSetupSwitches(const std::vector<std::string>& arguments);

} // namespace setup
