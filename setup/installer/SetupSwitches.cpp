/*
 * Scans every argument for exact matches of the two switches; order, repeats and unknown arguments
 * do not matter.
 */
#include "setup/installer/SetupSwitches.h"

namespace setup {

SetupSwitches ParseSetupSwitches(const std::vector<std::string>& arguments) {
    SetupSwitches switches;
    for (const std::string& argument : arguments) {
        switches.silent = switches.silent || argument == "/silent";
        switches.uninstall = switches.uninstall || argument == "/u";
    }
    return switches;
}

} // namespace setup
