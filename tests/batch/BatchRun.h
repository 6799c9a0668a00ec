#pragma once
// vtarn run from the build tree as a script runs it, its standard output and standard error kept
// apart.
#include <filesystem>
#include <string>

namespace batchtest {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

std::string ReadText(const std::filesystem::path& path);

// Runs vtarn with `arguments` (shell words) and the environment of `environment` (shell
// assignments); its two output streams pass through files in `folder`.
Outcome RunVtarn(const std::filesystem::path& folder, const std::string& arguments,
                 const std::string& environment = "");

} // namespace batchtest
