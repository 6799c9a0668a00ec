// vtarn, the console. With --batch it runs a verification, or reads a saved report, without
// windows (console/batch).
#include "console/batch/BatchMain.h"
#include "console/batch/BatchOptions.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (std::find(arguments.begin(), arguments.end(), "--batch") != arguments.end()) {
        return console::batch::BatchMain(arguments);
    }
    const bool help = std::find(arguments.begin(), arguments.end(), "--help") != arguments.end();
    if (help) {
        std::fputs("vtarn: the console. Its window is not built yet; run it with --batch.\n\n", stdout);
        std::fputs(console::batch::BatchUsage(), stdout);
        std::fputs("\n", stdout);
        std::fputs(console::batch::BatchHelp(), stdout);
        return console::batch::kExitPass;
    }
    std::fputs("vtarn: the window is not built yet; run with --batch (see vtarn --help)\n", stderr);
    std::fputs(console::batch::BatchUsage(), stderr);
    return console::batch::kExitUsage;
}
