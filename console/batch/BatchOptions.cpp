#include "console/batch/BatchOptions.h"

#include "console/run/ComputerName.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/Utf16.h"

#include <array>
#include <string_view>

namespace console::batch {
namespace {

constexpr std::array<std::string_view, 4> kConfigurationNames = {"tessel", "orrin", "marden", "kelby"};

std::optional<LONG> ConfigurationIndex(std::string_view name) {
    for (std::size_t i = 0; i < kConfigurationNames.size(); ++i) {
        if (name == kConfigurationNames[i]) {
            return static_cast<LONG>(i);
        }
    }
    return std::nullopt;
}

// Sets an option that may be given once.
bool SetOnce(std::optional<std::string>& option, const std::string& name, std::string value,
             std::string& error) {
    if (option) {
        error = name + " is given twice";
        return false;
    }
    if (value.empty()) {
        error = name + " needs a non-empty value";
        return false;
    }
    option = std::move(value);
    return true;
}

bool Check(const BatchOptions& options, std::string& error) {
    if (options.help) {
        return true;
    }
    if (options.configuration && options.openFile) {
        error = "--config and --open exclude each other";
        return false;
    }
    if (!options.configuration && !options.openFile) {
        error = "give --config with --node, or --open";
        return false;
    }
    if (options.openFile && !options.nodes.empty()) {
        error = "--node belongs to a run (--config), not to --open";
        return false;
    }
    if (options.configuration && options.nodes.empty()) {
        error = "--config needs one or two --node";
        return false;
    }
    if (options.nodes.size() > 2) {
        error = "at most two --node";
        return false;
    }
    if (options.jsonFile == "-" && options.reportFile == "-") {
        error = "--json - and --report - cannot both write to standard output";
        return false;
    }
    if (options.nodes.size() == 2 && platform::EqualsIgnoreCase(options.nodes[0], options.nodes[1])) {
        error = "the two --node name the same computer";
        return false;
    }
    return true;
}

} // namespace

bool ParseBatchOptions(const std::vector<std::string>& arguments, BatchOptions& options, std::string& error) {
    options = BatchOptions{};
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--batch") {
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            continue;
        }
        const bool takesValue = argument == "--config" || argument == "--node" || argument == "--open" ||
                                argument == "--save" || argument == "--json" || argument == "--report";
        if (!takesValue) {
            error = "unknown argument \"" + argument + "\"";
            return false;
        }
        if (i + 1 >= arguments.size()) {
            error = argument + " needs a value";
            return false;
        }
        std::string value = arguments[++i];
        if (argument == "--config") {
            if (options.configuration) {
                error = "--config is given twice";
                return false;
            }
            options.configuration = ConfigurationIndex(value);
            if (!options.configuration) {
                error = "--config takes tessel, orrin, marden or kelby, not \"" + value + "\"";
                return false;
            }
        } else if (argument == "--node") {
            value = platform::ToUtf8(run::BareComputerName(platform::ToUtf16(value)));
            if (value.empty()) {
                error = "--node needs a computer name";
                return false;
            }
            options.nodes.push_back(std::move(value));
        } else if (argument == "--open") {
            if (!SetOnce(options.openFile, argument, std::move(value), error)) {
                return false;
            }
        } else if (argument == "--save") {
            if (!SetOnce(options.saveFile, argument, std::move(value), error)) {
                return false;
            }
        } else if (argument == "--report") {
            if (!SetOnce(options.reportFile, argument, std::move(value), error)) {
                return false;
            }
        } else if (!SetOnce(options.jsonFile, argument, std::move(value), error)) {
            return false;
        }
    }
    return Check(options, error);
}

const char* BatchUsage() {
    return "usage: vtarn --batch --config tessel|orrin|marden|kelby --node NAME [--node NAME] [--save FILE] "
           "[--json FILE|-] [--report FILE|-]\n"
           "       vtarn --batch --open FILE [--save FILE] [--json FILE|-] [--report FILE|-]\n";
}

const char* BatchHelp() {
    return "vtarn --batch: a verification run, or a saved report, without windows.\n"
           "\n"
           "  --config NAME   run a verification for the cluster kit NAME: tessel, orrin, marden or kelby\n"
           "  --node NAME     a computer of the run, as typed in the wizard; once for a one-node run, twice\n"
           "                  for a two-node run (node 1 first). Each must be administered by this account.\n"
           "  --open FILE     read a saved report instead of running one\n"
           "  --save FILE     save the report as a document file (the window opens it too)\n"
           "  --json FILE     write the report as JSON to FILE, or to standard output with -\n"
           "  --report FILE   write the report as it prints, as plain text (80 characters, 60 lines a page,\n"
           "                  pages separated by a form feed) to FILE, or to standard output with -\n"
           "  --help          this text\n"
           "\n"
           "A run deploys the agent on each node, runs the tests, writes one progress line per node and\n"
           "step on standard error and removes the agents again. The deployment's own lines go to\n"
           "standard output, or to standard error when --json - or --report - writes there.\n"
           "The computers are those of the lab named by VTARN_LAB; VTARN_TIME_SCALE scales every wait.\n"
           "\n"
           "Exit status: 0 the report passes, 1 it warns, 2 it fails (the verdict of the report's\n"
           "configuration item); 64 bad arguments; 65 a document file that cannot be read;\n"
           "69 nothing could be run (no lab, no such computer, no administrator rights on it);\n"
           "73 the report could not be written to --save, --json or --report.\n";
}

} // namespace console::batch
