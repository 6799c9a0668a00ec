// vtarn, the console: the window (console/window), or with --batch a verification or a saved
// report without windows (console/batch).
#include "console/batch/BatchMain.h"
#include "console/batch/BatchOptions.h"
#include "console/window/shell/CommandLine.h"
#include "console/window/shell/WindowMain.h"
#include "console/window/wizard/NewDocumentWizard.h"
#include "platform/lab/LabDirectory.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (std::find(arguments.begin(), arguments.end(), "--batch") != arguments.end()) {
        return console::batch::BatchMain(arguments);
    }
    if (arguments == std::vector<std::string>{"--help"}) {
        std::fputs(console::window::WindowUsage(), stdout);
        std::fputs("\n", stdout);
        std::fputs(console::batch::BatchUsage(), stdout);
        std::fputs("\n", stdout);
        std::fputs(console::batch::BatchHelp(), stdout);
        return console::window::kExitNormal;
    }
    // The window cannot reach a computer of a lab whose name directory is unreadable; the reason
    // goes where a person starting it from a shell sees it.
    if (const std::string problem = platform::lab::NetworkProblem(); !problem.empty()) {
        std::fprintf(stderr, "vtarn: the lab cannot be read: %s\n", problem.c_str());
    }
    return console::window::WindowMain(argc, argv, console::window::RunNewDocumentWizard);
}
