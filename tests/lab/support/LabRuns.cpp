/*
 * Runs ntlab through the shell with a time bound and collects what it printed. It also finds a
 * lab's live processes by reading /proc, and lists a folder's entries with their size and time.
 * Each function works alone, with no shared state. Filesystem errors are kept in an error_code
 * rather than thrown.
 */
#include "tests/lab/support/LabRuns.h"

#include "ntsim/node/core/ProcessBook.h"
#include "platform/lab/LabEnvironment.h"
#include "tests/lab/support/NodeProcesses.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sys/wait.h>

namespace labtest {

namespace fs = std::filesystem;

NtlabRun RunNtlab(const std::vector<std::string>& arguments, const fs::path& workingFolder,
                  std::chrono::seconds limit) {
    // `timeout -k 5` sends SIGTERM once `limit` seconds have passed and SIGKILL five seconds after
    // that if ntlab still runs; a run that times out exits with 124.
    std::string command = "timeout -k 5 " + std::to_string(limit.count()) + " " + Program("ntlab").string();
    for (const std::string& argument : arguments) {
        // Each argument is put in single quotes, so the shell passes it as one word and does not
        // expand it.
        command += " '" + argument + "'";
    }
    if (!workingFolder.empty()) {
        command = "cd '" + workingFolder.string() + "' && " + command;
    }
    // Standard error is merged into the pipe, so `output` keeps both streams in the order they
    // were written.
    command += " 2>&1";
    NtlabRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
        run.output.append(buffer.data(), n);
    }
    int status = ::pclose(pipe);
    // A run ended by a signal rather than by exiting reports -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::vector<pid_t> ProcessesOfLab(const fs::path& lab) {
    std::string folder = fs::weakly_canonical(lab).string();
    // The lab's path is made canonical, so a relative or symlinked `lab` still matches the form a
    // process was given.
    std::string wanted = std::string(platform::lab::kLabVariable) + "=" + folder;
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        std::string name = entry.path().filename().string();
        // Only /proc entries made wholly of digits are processes; any that DescribeProcess rejects
        // are skipped too.
        if (name.find_first_not_of("0123456789") != std::string::npos ||
            !ntsim::node::DescribeProcess(std::stoi(name), "")) {
            continue;
        }
        bool named = false;
        for (const char* list : {"environ", "cmdline"}) {
            std::ifstream in(entry.path() / list, std::ios::binary);
            // Entries in both files are NUL-separated; once environ matches, `named` also stops
            // cmdline from being read.
            for (std::string word; !named && std::getline(in, word, '\0');) {
                named = word == wanted || word == folder;
            }
        }
        if (named) {
            found.push_back(std::stoi(name));
        }
    }
    return found;
}

std::map<std::string, std::string> FolderRecord(const fs::path& folder) {
    std::map<std::string, std::string> record;
    std::error_code error;
    for (auto entry = fs::recursive_directory_iterator(folder, error);
         entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        // A folder is recorded as "folder" and a file as its byte size, each followed by the raw
        // count of its last write time; keys are relative paths, so two records compare with ==.
        std::string facts = entry->is_directory(error) ? "folder" : std::to_string(entry->file_size(error));
        facts += " " + std::to_string(entry->last_write_time(error).time_since_epoch().count());
        record[fs::relative(entry->path(), folder, error).string()] = facts;
    }
    return record;
}

} // namespace labtest
