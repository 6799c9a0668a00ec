/*
 * Checks the engine's arguments and turns them into a section name and a script path. Only the two
 * InstallHinfSection entry points and mode 128 are accepted, and each rejection leaves a reason in
 * problem.
 */
#include "setup/engine/EngineCommandLine.h"

#include "platform/text/AsciiCase.h"
#include "platform/text/Utf16.h"

namespace infengine {

std::optional<EngineRequest> ParseEngineCommandLine(const std::vector<std::string>& arguments,
                                                    std::string& problem) {
    problem.clear();
    // A lone --help gives nullopt with problem left empty, which is how it differs from an error.
    if (arguments.size() == 1 && arguments[0] == "--help") {
        return std::nullopt;
    }
    if (arguments.size() < 4) {
        problem = "expected ENTRY SECTION MODE PATH";
        return std::nullopt;
    }
    // The entry point is matched ignoring case.
    if (!platform::EqualsIgnoreCase(arguments[0], "setupapi.dll,InstallHinfSection") &&
        !platform::EqualsIgnoreCase(arguments[0], "setupx.dll,InstallHinfSection")) {
        problem = "entry point " + arguments[0] + " is not supported (only InstallHinfSection)";
        return std::nullopt;
    }
    if (arguments[2] != "128") {
        problem = "mode " + arguments[2] + " is not supported (only 128)";
        return std::nullopt;
    }
    std::string path = arguments[3];
    // The tokens after the mode are joined again with single blanks. For example, "C:\My" and
    // "Setup\a.inf" give "C:\My Setup\a.inf".
    for (std::size_t i = 4; i < arguments.size(); ++i) {
        path += " " + arguments[i];
    }
    // Both are converted only after every other check has passed.
    std::optional<std::u16string> section = platform::Utf8ToUtf16(arguments[1]);
    std::optional<std::u16string> script = platform::Utf8ToUtf16(path);
    if (!section || !script) {
        problem = "the section or the path is not UTF-8 text";
        return std::nullopt;
    }
    return EngineRequest{*section, *script};
}

} // namespace infengine
