/*
 * Runs a program as a child process with stdin from /dev/null and stdout written to a temporary
 * file, so tests can signal it, poll it and read its exit code and output. Running() reaps the
 * child without blocking, records the exit code and sets the pid to -1. Signal, WaitForExit and
 * the destructor all check Running() first, so after the reap they do nothing. The destructor
 * kills a child that is still running and deletes the output file.
 */
#include "tests/agent/ChildProgram.h"

#include "platform/clock/Clock.h"
#include "platform/files/UniqueFd.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace agenttest {

// TARN_BIN_DIR takes precedence; otherwise programs are looked for next to this test executable,
// found through /proc/self/exe.
std::filesystem::path BuildProgram(const std::string& name) {
    const char* folder = std::getenv("TARN_BIN_DIR");
    std::filesystem::path bin = folder != nullptr
                                    ? std::filesystem::path(folder)
                                    : std::filesystem::read_symlink("/proc/self/exe").parent_path();
    return bin / name;
}

ChildProgram::ChildProgram(const std::filesystem::path& programPath,
                           const std::vector<std::string>& arguments) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarn-child-output-XXXXXX").string();
    // mkstemp rewrites the XXXXXX in place, so pattern then holds the real file name. If it fails,
    // the constructor returns without spawning anything.
    const platform::UniqueFd output(::mkstemp(pattern.data()));
    if (!output.Valid()) {
        return;
    }
    m_outputFile = pattern;
    const std::string program = programPath.string();
    // posix_spawn takes char* arguments. The strings stay unmodified and outlive the call.
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only stdout goes to the file; stderr stays the test process's own.
    posix_spawn_file_actions_adddup2(&actions, output.Get(), 1);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The test process may have blocked signals in some thread; the program starts with none.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    if (posix_spawn(&m_pid, program.c_str(), &actions, &attributes, argv.data(), environ) != 0) {
        m_pid = -1;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
}

ChildProgram::~ChildProgram() {
    if (Running()) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (!m_outputFile.empty()) {
        std::filesystem::remove(m_outputFile);
    }
}

void ChildProgram::Signal(int signal) {
    if (Running()) {
        ::kill(m_pid, signal);
    }
}

bool ChildProgram::Running() {
    if (m_pid <= 0) {
        return false;
    }
    int status = 0;
    pid_t ended = ::waitpid(m_pid, &status, WNOHANG);
    if (ended == 0) {
        return true;
    }
    // An exit status is kept only for a normal exit: exit(0) gives 0, while death by a signal such
    // as SIGKILL, or a waitpid error, gives -1.
    m_exitCode = ended == m_pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m_pid = -1;
    return false;
}

int ChildProgram::WaitForExit(unsigned limitMs) {
    const auto deadline = platform::DeadlineAfter(limitMs);
    while (Running()) {
        // On timeout the child is killed and reaped and -1 is returned, while m_exitCode keeps its
        // old value.
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
            return -1;
        }
        Sleep(20);
    }
    return m_exitCode;
}

// Reads whatever the file holds now, so it also works while the child runs. With no file the
// result is an empty string.
std::string ChildProgram::Output() const {
    std::ifstream file(m_outputFile);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace agenttest
