/*
 * Resolves which lab folder a command works on and finds a computer in that lab's network file.
 * The folder comes from --lab or a LAB argument, else from the environment, else from a
 * labs/default found above the running program or in the source tree. FindLabComputer compares its
 * folder with that default to decide whether to name the lab on standard error.
 */
#include "ntsim/ntlab/LabCommand.h"

#include "platform/lab/LabEnvironment.h"
#include "platform/lab/LabFileError.h"

#include <cstdio>

#include <system_error>

namespace ntsim::ntlab {
namespace {

// labs/default of the tree this program was built in: looked for above the program's own
// folder (build/<name>/bin/ntlab), then in the source tree it was configured from.
std::filesystem::path DefaultLab() {
    std::error_code error;
    // On Linux this names the running program; on error the path is empty and the walk below does
    // nothing.
    std::filesystem::path here = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    // Walks from the program's folder up through its parents, stopping before the root; from
    // /t/build/x/bin it tries bin, x, build, then /t.
    for (std::filesystem::path folder = here; !folder.empty() && folder != folder.root_path();
         folder = folder.parent_path()) {
        if (std::filesystem::exists(folder / "labs/default/network.toml", error)) {
            return folder / "labs/default";
        }
    }
    // TARN_SOURCE_DIR is a compile-time definition naming the source tree.
    return std::filesystem::path(TARN_SOURCE_DIR) / "labs/default";
}

} // namespace

std::filesystem::path LabInvocation::LabFolder() const {
    if (lab) {
        return *lab;
    }
    if (std::optional<std::filesystem::path> fromEnvironment = platform::lab::LabFolder()) {
        return *fromEnvironment;
    }
    return DefaultLab();
}

bool LabInvocation::TakeOnlyLabArgument(const char* usage) {
    if (!arguments.empty()) {
        std::filesystem::path named = arguments.front();
        arguments.erase(arguments.begin());
        std::error_code error;
        // Paths are compared after weakly_canonical, so "labs/a" and "./labs/a" count as one lab.
        if (lab && std::filesystem::weakly_canonical(*lab, error) !=
                       std::filesystem::weakly_canonical(named, error)) {
            std::fprintf(stderr, "ntlab: --lab %s and the LAB %s name two labs; give one\n", lab->c_str(),
                         named.c_str());
            return false;
        }
        lab = named;
    }
    // Anything left after the LAB is one argument too many; with no arguments at all the result is
    // true and lab is unchanged.
    if (!arguments.empty()) {
        std::fprintf(stderr, "usage: ntlab %s\n", usage);
        return false;
    }
    return true;
}

bool FindLabComputer(const lab::LabLayout& layout, const std::string& name,
                     platform::lab::LabNetwork& network, const platform::lab::ComputerDef*& computer) {
    try {
        network = platform::lab::LoadLabNetwork(layout.NetworkFile());
    } catch (const platform::lab::LabFileError& error) {
        std::fprintf(stderr, "ntlab: %s\n", error.what());
        return false;
    }
    std::error_code error;
    if (std::filesystem::weakly_canonical(layout.Folder(), error) !=
        std::filesystem::weakly_canonical(DefaultLab(), error)) {
        std::fprintf(stderr, "ntlab: lab %s\n", layout.Folder().c_str());
    }
    computer = network.FindComputer(name);
    if (computer == nullptr) {
        std::fprintf(stderr, "ntlab: the lab %s has no computer %s\n", layout.Folder().c_str(), name.c_str());
    }
    return computer != nullptr;
}

} // namespace ntsim::ntlab
