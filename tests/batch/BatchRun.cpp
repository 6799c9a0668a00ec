/*
 * Runs the built vtarn through a shell command with both output streams redirected into files in a
 * folder, then reads those files back and returns them with the exit status.
 */
#include "tests/batch/BatchRun.h"

#include "tests/lab/support/NodeProcesses.h"

#include <fstream>
#include <sstream>

namespace batchtest {

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

Outcome RunVtarn(const std::filesystem::path& folder, const std::string& arguments,
                 const std::string& environment) {
    const std::filesystem::path out = folder / "stdout.txt";
    const std::filesystem::path err = folder / "stderr.txt";
    // RunCommand's first result is discarded; the output comes only from the two files.
    const auto [ignored, status] =
        labtest::RunCommand("{ " + environment + " " + labtest::Program("vtarn").string() + " " + arguments +
                            " >" + out.string() + " 2>" + err.string() + "; }");
    return {status, ReadText(out), ReadText(err)};
}

} // namespace batchtest
