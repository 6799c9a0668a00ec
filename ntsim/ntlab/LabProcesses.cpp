/*
 * Starts, waits for and stops the ntnode process of each lab computer. LaunchNode forks the ntnode
 * into its own session with a fresh log. WaitUntilAnswering then polls until the pid file names
 * that child and a ping on the computer's port comes back from it. StopComputer finds the ntnode
 * by its pid file, else by its command line in /proc, else by whoever answers its port, and then
 * stops any process still listed in the computer's process book. The pid file, process folder and
 * log file of the layout are the state these functions share with the ntnode.
 */
#include "ntsim/ntlab/LabProcesses.h"

#include "ntsim/node/control/NodeControlClient.h"
#include "platform/clock/Clock.h"
#include "platform/files/UniqueFd.h"
#include "platform/lab/LabEnvironment.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/Utf16.h"

#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace ntsim::ntlab {
namespace {

namespace fs = std::filesystem;

// Time an ntnode has to stop its services and end after SIGTERM, and to answer after its
// start, before ntlab gives up on it (ntlab runs at time scale 1).
constexpr DWORD kStopGrace = 15000;
// 30 s of real time, also shown in whole seconds in the give-up message.
constexpr DWORD kStartLimit = 30000;

// ntnode is looked for in the same folder as this program.
fs::path NodeProgram() {
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error).parent_path() / "ntnode";
}

} // namespace

std::optional<node::ProcessRecord> RunningNode(const lab::LabLayout& layout, const std::string& computer) {
    // A pid file whose process is gone counts as not running.
    std::optional<node::ProcessRecord> record = node::ReadProcessRecord(layout.NodePidFile(computer));
    if (record && node::IsRunning(*record)) {
        return record;
    }
    return std::nullopt;
}

std::optional<node::ProcessRecord> NodeProcess(const lab::LabLayout& layout, const std::string& computer) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        std::string name = entry.path().filename().string();
        // Only numeric /proc entries are processes; the others are skipped.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        std::vector<std::string> words;
        // Reads at most four NUL-separated words, so a command line with an extra word fails the
        // count of exactly three below.
        for (std::string word; words.size() < 4 && std::getline(in, word, '\0');) {
            words.push_back(word);
        }
        // Matches the three words LaunchNode's execl gives: a program named ntnode, this lab's
        // folder as the same string, and the computer's name ignoring case.
        if (words.size() == 3 && fs::path(words[0]).filename() == "ntnode" &&
            words[1] == layout.Folder().string() &&
            platform::EqualsIgnoreCase(platform::ToUtf16(words[2]), platform::ToUtf16(computer))) {
            // A process that cannot be described is passed over, and the scan goes on.
            if (std::optional<node::ProcessRecord> found =
                    node::DescribeProcess(static_cast<pid_t>(std::stol(name)), "ntnode " + computer)) {
                return found;
            }
        }
    }
    return std::nullopt;
}

std::optional<node::ProcessRecord> AnsweringNode(const lab::LabLayout& layout,
                                                 const platform::lab::ComputerDef& computer) {
    platform::controlwire::PingReply reply;
    // The answer carries the answering process's own id, and that process is then described for
    // stopping.
    if (node::PingNode(layout, computer, reply) != RPC_S_OK) {
        return std::nullopt;
    }
    return node::DescribeProcess(static_cast<pid_t>(reply.processId), "ntnode " + computer.name);
}

pid_t LaunchNode(const lab::LabLayout& layout, const std::string& computer,
                 const std::optional<std::string>& timeScale, std::string& message) {
    std::error_code error;
    // Each failure before the fork returns -1 with message set.
    fs::create_directories(layout.ComputerState(computer), error);
    if (error) {
        message = "cannot create " + layout.ComputerState(computer).string() + ": " + error.message();
        return -1;
    }
    std::string program = NodeProgram().string();
    std::string labFolder = layout.Folder().string();
    std::string log = layout.NodeLogFile(computer).string();
    // A new log for each start, so that a failure shows only what this start did.
    platform::UniqueFd logFd(::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!logFd.Valid()) {
        message = log + ": " + std::strerror(errno);
        return -1;
    }
    // In the child, the dup2 copies on 1 and 2 lack O_CLOEXEC, so the log stays open across the
    // exec while the original descriptor closes.
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid(); // a session and process group of its own: stop reaches all it starts
        ::dup2(logFd.Get(), 1);
        ::dup2(logFd.Get(), 2);
        // Standard input reads from /dev/null so the ntnode never reads from the terminal.
        int nullFd = ::open("/dev/null", O_RDONLY);
        ::dup2(nullFd, 0);
        ::setenv(platform::lab::kLabVariable, labFolder.c_str(), 1);
        ::unsetenv(platform::lab::kComputerVariable);
        ::unsetenv(platform::lab::kAccountVariable);
        // The lab variable is set and the computer and account variables are cleared above, so the
        // ntnode takes none of them from ntlab's own environment; a time scale is passed on only
        // when one was given.
        if (timeScale) {
            ::setenv(platform::lab::kTimeScaleVariable, timeScale->c_str(), 1);
        }
        ::execl(program.c_str(), program.c_str(), labFolder.c_str(), computer.c_str(),
                static_cast<char*>(nullptr));
        // Standard error is the log by now, so an exec failure lands there; _exit with 127 skips
        // the exit handlers and the buffers copied from the parent.
        std::fprintf(stderr, "ntlab: cannot run %s: %s\n", program.c_str(), std::strerror(errno));
        ::_exit(127);
    }
    // The parent closes its copy at once; the child holds its own.
    logFd.Reset();
    // fork returns -1 on failure, which becomes the result, with the reason in message.
    if (pid < 0) {
        message = std::string("fork: ") + std::strerror(errno);
    }
    return pid;
}

bool WaitUntilAnswering(const lab::LabLayout& layout, const platform::lab::ComputerDef& computer, pid_t pid,
                        std::string& message) {
    // Real time: ntlab's own waits are not scaled with the lab.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartLimit);
    // Polls every 20 ms until the deadline.
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // WNOHANG reaps the child if it has already ended; a signal shows as 128 plus its number,
        // so SIGKILL gives 137.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            message = "its ntnode ended at its start (exit status " +
                      std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) + ")";
            return false;
        }
        // Until the ntnode has bound its port (and written its pid file), whatever answers
        // there is not it.
        std::optional<node::ProcessRecord> recorded =
            node::ReadProcessRecord(layout.NodePidFile(computer.name));
        // No pid file yet, or one naming another process, means keep waiting.
        if (recorded && recorded->pid == pid) {
            platform::controlwire::PingReply reply;
            RPC_STATUS answer = node::PingNode(layout, computer, reply);
            // Success needs both a reply and a reply process id equal to the child's.
            if (answer == RPC_S_OK && reply.processId == static_cast<std::uint32_t>(pid)) {
                return true;
            }
            // A reply from any other process means another process holds the port, so the wait
            // ends at once.
            if (answer == RPC_S_OK) {
                message = computer.host + ":" + std::to_string(computer.port) + " answers for process " +
                          std::to_string(reply.processId) + ", not for the ntnode just started (process " +
                          std::to_string(pid) + ")";
                return false;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // kStartLimit / 1000 shows as "30 s".
    message = "its ntnode gave no answer on " + computer.host + ":" + std::to_string(computer.port) +
              " within " + std::to_string(kStartLimit / 1000) + " s";
    return false;
}

StopOutcome StopComputer(const lab::LabLayout& layout, const std::string& computer,
                         const platform::lab::ComputerDef* address) {
    std::optional<node::ProcessRecord> nodeRecord = node::ReadProcessRecord(layout.NodePidFile(computer));
    // Any record, live or not, is passed to StopProcessTree below.
    bool wasRunning = nodeRecord && node::IsRunning(*nodeRecord);
    if (nodeRecord) {
        node::StopProcessTree(*nodeRecord, kStopGrace, layout.Folder());
    }
    // Its pid file gone (state/ deleted while it ran): the ntnode found by its command line, else
    // the one that answers for the computer on its port.
    bool foundOnPort = false;
    // The fallbacks run only when the pid file named no live ntnode: the /proc scan comes first,
    // then the ping, which needs the computer's address.
    if (!wasRunning) {
        std::optional<node::ProcessRecord> answering = NodeProcess(layout, computer);
        if (!answering && address != nullptr) {
            answering = AnsweringNode(layout, *address);
        }
        if (answering) {
            node::StopProcessTree(*answering, kStopGrace, layout.Folder());
            foundOnPort = true;
        }
    }
    // What the ntnode could not stop itself (it died, or a process ignored it).
    node::ProcessBook book(layout.ProcessesFolder(computer));
    bool leftovers = false;
    // Every process still running in the book is stopped and then removed from the book with
    // Forget.
    for (const node::ProcessRecord& record : book.Running()) {
        leftovers = true;
        node::StopProcessTree(record, kStopGrace, layout.Folder());
        book.Forget(record.pid);
    }
    std::error_code error;
    // The pid file is removed in every case; a missing file does no harm because the error code is
    // ignored.
    fs::remove(layout.NodePidFile(computer), error);
    if (wasRunning) {
        return StopOutcome::Stopped;
    }
    if (foundOnPort) {
        return StopOutcome::FoundOnItsPort;
    }
    // For example, a stale pid file with nothing left gives DiedBefore, while no pid file, nothing
    // on the port and an empty book give NotRunning.
    return nodeRecord || leftovers ? StopOutcome::DiedBefore : StopOutcome::NotRunning;
}

void StopLaunched(const lab::LabLayout& layout, const std::string& computer, pid_t pid) {
    // The launched child is stopped only if it can still be described; waitpid then reaps it,
    // blocking until it ends.
    if (std::optional<node::ProcessRecord> launched = node::DescribeProcess(pid, "ntnode " + computer)) {
        node::StopProcessTree(*launched, kStopGrace, layout.Folder());
    }
    ::waitpid(pid, nullptr, 0);
    // Its pid file names it only: another ntnode's is left alone.
    std::optional<node::ProcessRecord> recorded = node::ReadProcessRecord(layout.NodePidFile(computer));
    if (recorded && recorded->pid == pid) {
        std::error_code error;
        fs::remove(layout.NodePidFile(computer), error);
    }
    // Processes recorded in the computer's book are stopped as in StopComputer.
    node::ProcessBook book(layout.ProcessesFolder(computer));
    for (const node::ProcessRecord& record : book.Running()) {
        node::StopProcessTree(record, kStopGrace, layout.Folder());
        book.Forget(record.pid);
    }
}

std::string NodeLogTail(const lab::LabLayout& layout, const std::string& computer) {
    std::ifstream in(layout.NodeLogFile(computer));
    std::vector<std::string> lines;
    std::string line;
    // Keeps a window of the last five lines; a missing log reads as no lines and gives an empty
    // tail.
    while (std::getline(in, line)) {
        lines.push_back(line);
        if (lines.size() > 5) {
            lines.erase(lines.begin());
        }
    }
    std::string tail;
    for (const std::string& kept : lines) {
        // Each line is indented four spaces so it sits under the message it follows.
        tail += "    " + kept + "\n";
    }
    return tail;
}

} // namespace ntsim::ntlab
