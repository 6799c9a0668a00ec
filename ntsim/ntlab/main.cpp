// ntlab: starts, stops and reports on a lab of simulated NT computers. `ntlab help` lists the
// commands (LabCommands.cpp).
#include "ntsim/ntlab/LabCommand.h"
#include "platform/clock/Clock.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using ntsim::ntlab::LabCommand;
using ntsim::ntlab::LabCommands;
using ntsim::ntlab::LabInvocation;

// Each command is listed as its name and usage, padded to 34 columns, then its summary. The
// summary is printed with %.*s and its size, so it need not end in a NUL.
int Help(FILE* out) {
    std::fprintf(out, "usage: ntlab [--lab LAB] [--time-scale X] COMMAND [ARGUMENTS]\n"
                      "       (--lab and --time-scale may also follow the command)\n\n");
    for (const LabCommand& command : LabCommands()) {
        std::string line = std::string(command.name) + " " + std::string(command.usage);
        std::fprintf(out, "  %-34s %.*s\n", line.c_str(), static_cast<int>(command.summary.size()),
                     command.summary.data());
    }
    std::fprintf(
        out, "\nLAB, for every command: --lab LAB (or the LAB argument of start, stop, status and reset);\n"
             "without it $VTARN_LAB, else labs/default of the source tree.\n");
    // 0 when help was asked for on stdout; kBadInput when the usage is shown because the command
    // line was wrong.
    return out == stdout ? 0 : ntsim::ntlab::kBadInput;
}

// A positive number, as VTARN_TIME_SCALE takes it.
bool IsTimeScale(const std::string& text) {
    // The whole text must parse as a number greater than zero. "2" and "0.5" pass; "2x", "" and
    // "-1" do not.
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    return end != text.c_str() && *end == '\0' && value > 0.0;
}

} // namespace

int main(int argc, char** argv) {
    LabInvocation invocation;
    const LabCommand* chosen = nullptr;
    // Once set, every later argument is kept as it stands, options included.
    bool verbatim = false; // after "--": a command line of its own (ntlab exec)
    // ntlab's own waits (an ntnode's start, a call to it) are real time, whatever
    // VTARN_TIME_SCALE it inherited; --time-scale is for the lab's processes.
    platform::SetTimeScale(1);
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        bool option = argument == "--json" || argument == "--lab" || argument == "--time-scale";
        // After a command word, anything that is not one of the three options is passed to the
        // command. The "--" itself is passed on, and every argument after it is too. Before a
        // command word, "--" is an unknown command.
        if (chosen != nullptr && (verbatim || !option)) {
            verbatim = verbatim || argument == "--";
            invocation.arguments.push_back(argument);
        } else if (argument == "--json") {
            invocation.json = true;
        } else if (argument == "--lab" || argument == "--time-scale") {
            // A value that is missing, such as "--lab" as the last argument, or that is empty is
            // refused.
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                std::fprintf(stderr, "ntlab: %s wants a value (%s)\n", argument.c_str(),
                             argument == "--lab" ? "a lab folder" : "a positive number");
                return ntsim::ntlab::kBadInput;
            }
            // `i` moves past the value, so the value is not read again as a command.
            std::string value = argv[++i];
            if (argument == "--lab") {
                invocation.lab = value;
            } else if (IsTimeScale(value)) {
                invocation.timeScale = value;
            } else {
                std::fprintf(stderr, "ntlab: --time-scale wants a positive number, not \"%s\"\n",
                             value.c_str());
                return ntsim::ntlab::kBadInput;
            }
        } else if (argument == "help" || argument == "--help" || argument == "-h") {
            return Help(stdout);
        } else {
            // The argument is matched against every command name. Once a command is chosen, a
            // second command word goes to its arguments instead.
            for (const LabCommand& command : LabCommands()) {
                if (command.name == argument) {
                    chosen = &command;
                }
            }
            if (chosen == nullptr) {
                std::fprintf(stderr, "ntlab: unknown command or option \"%s\"\n", argument.c_str());
                return Help(stderr);
            }
        }
    }
    if (chosen == nullptr) {
        return Help(stderr);
    }
    // The chosen command reads the collected arguments and options from the invocation, and its
    // result is ntlab's exit code.
    return chosen->run(invocation);
}
