#pragma once
// The INF engine's command line, as the installer builds it:
//   rundll32 setupapi.dll,InstallHinfSection SECTION MODE PATH
// ("setupx.dll" instead of "setupapi.dll" as well). MODE 128 is the one mode carried out:
// the source files lie beside the script, and the computer is never restarted. PATH is the rest
// of the line, so that a path with blanks needs no quotes.
#include <optional>
#include <string>
#include <vector>

namespace infengine {

struct EngineRequest {
    std::u16string section;
    std::u16string scriptPath; // NT path
};

// The request, or nullopt with `problem` saying what is wrong (empty for --help).
std::optional<EngineRequest> ParseEngineCommandLine(const std::vector<std::string>& arguments,
                                                    std::string& problem);

} // namespace infengine
