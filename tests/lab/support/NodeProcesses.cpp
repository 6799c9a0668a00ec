/*
 * Finds build programs through TARN_BIN_DIR and runs shell commands. NodeProcesses forks one
 * ntnode per computer, which logs to <lab>/<computer>.log, and keeps its pid in `m_running` from
 * the fork until it is reaped. Start returns only once the node's ping reply carries that same
 * pid. Stop signals the process and reaps it, and the destructor stops whatever is still listed.
 * ScopedVariable saves an environment variable, overrides or unsets it, and puts it back when
 * destroyed.
 */
#include "tests/lab/support/NodeProcesses.h"

#include "ntsim/node/control/NodeControlClient.h"
#include "platform/clock/Clock.h"
#include "platform/lab/LabNetwork.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace labtest {
namespace {

// A bound in real time, not scaled by the lab's time scale.
constexpr std::chrono::seconds kStartLimit{60};

} // namespace

std::filesystem::path Program(const std::string& name) {
    const char* folder = std::getenv("TARN_BIN_DIR");
    if (folder == nullptr) {
        throw std::runtime_error("TARN_BIN_DIR is not set; run the tests through ctest");
    }
    return std::filesystem::path(folder) / name;
}

std::pair<std::string, int> RunCommand(const std::string& command) {
    // If popen fails, the text stays empty and the status is -1.
    FILE* output = ::popen((command + " 2>&1").c_str(), "r");
    std::string text;
    char chunk[256];
    while (output != nullptr && std::fgets(chunk, sizeof chunk, output) != nullptr) {
        text += chunk;
    }
    int status = output != nullptr ? ::pclose(output) : -1;
    return {text, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

NodeProcesses::~NodeProcesses() {
    StopAll();
}

void NodeProcesses::StopAll() {
    // Stop erases each entry it handles, so the loop ends when the map is empty.
    while (!m_running.empty()) {
        Stop(m_running.begin()->first);
    }
}

void NodeProcesses::Start(const std::string& computer) {
    std::string program = Program("ntnode").string();
    std::string folder = m_lab.Folder().string();
    std::string log = (m_lab.Folder() / (computer + ".log")).string();
    pid_t pid = ::fork();
    if (pid == 0) {
        // A test program that is killed takes its ntnodes with it (their SIGTERM stops what they
        // started); the thread that forks here is the program's main thread, which lives as long.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The log is opened for append, so a computer started again in the same lab adds to its
        // earlier log; if execl fails, the child exits with 127.
        int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execl(program.c_str(), program.c_str(), folder.c_str(), computer.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The pid is recorded before the wait, so a node that never answers (the throw at the end) is
    // still killed by StopAll.
    m_running[computer] = pid;
    platform::lab::LabNetwork network = platform::lab::LoadLabNetwork(m_lab.Folder() / "network.toml");
    const platform::lab::ComputerDef* def = network.FindComputer(computer);
    platform::controlwire::PingReply reply;
    // The harness's own wait, in real time whatever the test's time scale: a busy machine may
    // take seconds to start a process.
    auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        // Requiring this child's pid in the reply means another process answering on the same port
        // is not mistaken for the new node.
        if (ntsim::node::PingNode(ntsim::lab::LabLayout(m_lab.Folder()), *def, reply) == 0 &&
            reply.processId == static_cast<std::uint32_t>(pid)) {
            return;
        }
        int status = 0;
        // A non-blocking poll; a child that has already ended is reaped here and dropped from the
        // map, so Stop will not wait for it.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            m_running.erase(computer);
            throw std::runtime_error("ntnode " + computer + " ended at its start; see " + log);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw std::runtime_error("ntnode " + computer + " does not answer; see " + log);
}

int NodeProcesses::Stop(const std::string& computer, int signal) {
    auto found = m_running.find(computer);
    if (found == m_running.end()) {
        return -1;
    }
    ::kill(found->second, signal);
    int status = 0;
    ::waitpid(found->second, &status, 0);
    m_running.erase(found);
    // A process ended by a signal reports 128 plus the signal number, as shells do: SIGKILL (9)
    // gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

ScopedVariable::ScopedVariable(const char* name, std::optional<std::string> value) : m_name(name) {
    // The earlier value is saved so the destructor can restore it; if the variable was not set,
    // the destructor unsets it.
    if (const char* saved = std::getenv(name)) {
        m_saved = saved;
    }
    if (value) {
        ::setenv(name, value->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

ScopedVariable::~ScopedVariable() {
    if (m_saved) {
        ::setenv(m_name.c_str(), m_saved->c_str(), 1);
    } else {
        ::unsetenv(m_name.c_str());
    }
}

} // namespace labtest
