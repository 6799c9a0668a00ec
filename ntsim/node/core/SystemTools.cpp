/*
 * Keeps ipconfig.exe and ping.exe links in a computer's system folder in step with the build: an
 * old link is removed and remade only when the tool is wanted and its program exists.
 */
#include "ntsim/node/core/SystemTools.h"

#include <algorithm>

namespace ntsim::node {

namespace fs = std::filesystem;

void InstallSystemTools(const fs::path& programFolder, const fs::path& systemFolder,
                        const std::vector<std::string>& tools) {
    for (const char* tool : {"ipconfig.exe", "ping.exe"}) {
        const fs::path program = programFolder / tool;
        const fs::path link = systemFolder / tool;
        std::error_code error;
        // symlink_status inspects the link itself, so a dangling link still counts as a link and
        // is replaced.
        const fs::file_status existing = fs::symlink_status(link, error);
        if (fs::exists(existing) && !fs::is_symlink(existing)) {
            continue; // put there by someone: the computer's own
        }
        fs::remove(link, error);
        const bool wanted = std::find(tools.begin(), tools.end(), tool) != tools.end();
        if (wanted && fs::is_regular_file(program, error)) {
            fs::create_symlink(program, link, error);
        }
    }
}

fs::path ProgramFolder() {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : self.parent_path();
}

} // namespace ntsim::node
