// vtarn, the console: the window (console/window), or with --batch a verification or a saved
// report without windows (console/batch).
#include "console/batch/BatchMain.h"
#include "console/batch/BatchOptions.h"
#include "console/window/shell/CommandLine.h"
#include "console/window/shell/WindowMain.h"
#include "console/window/wizard/NewDocumentWizard.h"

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
    return console::window::WindowMain(argc, argv, console::window::RunNewDocumentWizard);
}
