#pragma once
// What the tests of ntlab need around a run: ntlab run with a bound on its time, the processes
// of a lab found in /proc, and a record of a folder outside the lab to show that a command left
// it as it was.
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace labtest {

struct NtlabRun {
    int exitCode = -1;  // 124 when the time bound ran out (the run was ended)
    std::string output; // standard output and standard error
};

// Runs ntlab with `arguments` (each a word) in the folder `workingFolder` (empty: this
// process's), ended after `limit` of real time.
NtlabRun RunNtlab(const std::vector<std::string>& arguments, const std::filesystem::path& workingFolder = {},
                  std::chrono::seconds limit = std::chrono::seconds(120));

// The live processes whose environment or command line names `lab` (VTARN_LAB, or an ntnode's
// LAB argument).
std::vector<pid_t> ProcessesOfLab(const std::filesystem::path& lab);

// Every file and folder under `folder`, with size and modification time, to compare before
// and after.
std::map<std::string, std::string> FolderRecord(const std::filesystem::path& folder);

} // namespace labtest
