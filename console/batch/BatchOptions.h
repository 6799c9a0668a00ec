#pragma once
// The command line of `vtarn --batch`: a run (--config and one or two --node) or a saved report
// (--open), with an optional --save, --json and --report.
#include "platform/win32/WinTypes.h"

#include <optional>
#include <string>
#include <vector>

namespace console::batch {

struct BatchOptions {
    bool help = false;
    std::optional<LONG> configuration;     // --config, as an index
    std::vector<std::string> nodes;        // --node, as typed
    std::optional<std::string> openFile;   // --open
    std::optional<std::string> saveFile;   // --save
    std::optional<std::string> jsonFile;   // --json; "-" is standard output
    std::optional<std::string> reportFile; // --report, the printed layout; "-" is standard output
};

// Parses the arguments after the program name (--batch among them). False with `error` set when
// they do not describe one batch run.
bool ParseBatchOptions(const std::vector<std::string>& arguments, BatchOptions& options, std::string& error);

// The one-line usage and the full description of every option.
const char* BatchUsage();
const char* BatchHelp();

} // namespace console::batch
