// rundll32: the INF engine the installer starts to carry out one section of an INF script on
// this computer (the lab's workstation). Exit code 0 when the section was carried out, 1 when
// the script was refused or a step failed (the reason on standard error).
#include "setup/engine/EngineCommandLine.h"
#include "setup/engine/RunHinfSection.h"

#include "platform/win32/WinError.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: rundll32 setupapi.dll,InstallHinfSection SECTION 128 PATH\n"
    "Carries out SECTION of the INF script PATH (an NT path) on this computer: CopyFiles,\n"
    "DelFiles, AddReg and DelReg with [DestinationDirs], [SourceDisksNames],\n"
    "[SourceDisksFiles] and [Strings]. Source files lie beside the script. What a section\n"
    "installs is recorded, and removal sections take away only what was recorded. A script\n"
    "that asks for anything else is refused before anything is changed.\n"
    "Exit code: 0 done, 1 refused or failed (the reason on standard error).\n";

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string problem;
    std::optional<infengine::EngineRequest> request = infengine::ParseEngineCommandLine(arguments, problem);
    if (!request) {
        if (problem.empty()) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        std::fprintf(stderr, "rundll32: %s\n%s", problem.c_str(), kUsage);
        return 1;
    }
    if (infengine::RunHinfSection(*request, problem) != ERROR_SUCCESS) {
        std::fprintf(stderr, "rundll32: %s\n", problem.c_str());
        return 1;
    }
    return 0;
}
