#include "ntsim/node/core/SystemTools.h"

namespace ntsim::node {

namespace fs = std::filesystem;

void InstallSystemTools(const fs::path& programFolder, const fs::path& systemFolder) {
    for (const char* tool : {"ipconfig.exe", "ping.exe"}) {
        const fs::path program = programFolder / tool;
        const fs::path link = systemFolder / tool;
        std::error_code error;
        if (!fs::is_regular_file(program, error)) {
            continue;
        }
        const fs::file_status existing = fs::symlink_status(link, error);
        if (fs::exists(existing) && !fs::is_symlink(existing)) {
            continue; // put there by someone: the computer's own
        }
        fs::remove(link, error);
        fs::create_symlink(program, link, error);
    }
}

fs::path ProgramFolder() {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : self.parent_path();
}

} // namespace ntsim::node
