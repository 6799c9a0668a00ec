#pragma once
// The command-line tools every simulated computer has in its system folder (ipconfig.exe,
// ping.exe): links to the programs built beside ntnode, made at each start so that they follow
// the build. A file of that name that is not such a link is the computer's own and stays.
#include <filesystem>
#include <string>
#include <vector>

namespace ntsim::node {

// Links the tools of `tools` ("ipconfig.exe", ...) found beside `programFolder` into
// `systemFolder`; a tool that is not built is left out. A link of ours to a tool the computer no
// longer has is removed.
void InstallSystemTools(const std::filesystem::path& programFolder, const std::filesystem::path& systemFolder,
                        const std::vector<std::string>& tools);

// The folder of the running program (where ntnode's tools are built).
std::filesystem::path ProgramFolder();

} // namespace ntsim::node
