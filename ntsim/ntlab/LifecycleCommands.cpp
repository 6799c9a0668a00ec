// ntlab start, stop and reset: bringing a lab's computers up, taking them down, clearing their
// state.
#include "ntsim/lab/LabDefinition.h"
#include "ntsim/ntlab/LabCommand.h"
#include "ntsim/ntlab/LabProcesses.h"
#include "platform/files/UniqueFd.h"
#include "platform/lab/LabFileError.h"
#include "platform/storage/FabricDefinition.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/Utf16.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace ntsim::ntlab {
namespace {

namespace fs = std::filesystem;

// How long an ntlab waits for another one that starts, stops or resets the same lab.
constexpr std::chrono::seconds kLockLimit{180};

// A computer a command acts on: its name, and its entry in the name directory when it has one.
struct LabComputer {
    std::string name;
    const platform::lab::ComputerDef* def = nullptr;
};

// Every computer the lab may hold processes or state for: those of its name directory (when it
// can be read) and those with a folder under state/, so that a computer removed from
// network.toml while it ran is still stopped, and a lab whose files went bad can still stop.
std::vector<LabComputer> ComputersOf(const lab::LabLayout& layout, platform::lab::LabNetwork& network) {
    std::vector<LabComputer> computers;
    try {
        network = platform::lab::LoadLabNetwork(layout.NetworkFile());
        for (const platform::lab::ComputerDef& computer : network.computers) {
            computers.push_back({computer.name, &computer});
        }
    } catch (const platform::lab::LabFileError&) {
    }
    std::error_code error;
    // The fabric's reservations live beside the computers' state folders but are no computer.
    const fs::path reservations = platform::storage::FabricStateFolder(layout.Folder()).filename();
    for (const auto& entry : fs::directory_iterator(layout.StateFolder(), error)) {
        if (entry.path().filename() == reservations) {
            continue;
        }
        std::string name = entry.path().filename().string();
        bool known = std::any_of(computers.begin(), computers.end(), [&](const LabComputer& computer) {
            return platform::EqualsIgnoreCase(platform::ToUtf16(computer.name), platform::ToUtf16(name));
        });
        if (entry.is_directory() && !known) {
            computers.push_back({name, nullptr});
        }
    }
    return computers;
}

std::string Address(const platform::lab::ComputerDef& computer) {
    return computer.host + ":" + std::to_string(computer.port);
}

// Held while one ntlab starts, stops or resets a lab, so that two of them at once (two shells,
// two test programs) take turns instead of stopping each other's computers. The lock is on the
// lab folder itself, so that taking it creates nothing.
class LabLock {
public:
    explicit LabLock(const lab::LabLayout& layout) {
        m_fd.Reset(::open(layout.Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!m_fd.Valid()) {
            m_openError = errno;
            return;
        }
        auto deadline = std::chrono::steady_clock::now() + kLockLimit;
        while (::flock(m_fd.Get(), LOCK_EX | LOCK_NB) != 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                m_fd.Reset();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        m_held = true; // released when the descriptor closes
    }

    // False, with a message written, when another ntlab kept the lab longer than ntlab waits.
    bool Held(const lab::LabLayout& layout) const {
        if (m_openError != 0) {
            std::fprintf(stderr, "ntlab: %s: %s\n", layout.Folder().c_str(), std::strerror(m_openError));
        } else if (!m_held) {
            std::fprintf(stderr,
                         "ntlab: %s: another ntlab has been starting, stopping or resetting it for %lld s; "
                         "try again when it is done\n",
                         layout.Folder().c_str(), static_cast<long long>(kLockLimit.count()));
        }
        return m_held;
    }

private:
    platform::UniqueFd m_fd;
    int m_openError = 0;
    bool m_held = false;
};

// A computer of the lab whose ntnode runs, found by its pid file or its command line; the
// first found, nullopt when none runs.
std::optional<std::pair<std::string, pid_t>> AnyRunning(const lab::LabLayout& layout,
                                                        const std::vector<LabComputer>& computers) {
    for (const LabComputer& computer : computers) {
        std::optional<node::ProcessRecord> running = RunningNode(layout, computer.name);
        if (!running) {
            running = NodeProcess(layout, computer.name);
        }
        if (running) {
            return std::make_pair(computer.name, running->pid);
        }
    }
    return std::nullopt;
}

} // namespace

int StartCommand(LabInvocation& invocation) {
    if (!invocation.TakeOnlyLabArgument("start [LAB]")) {
        return kBadInput;
    }
    lab::LabDefinition definition{lab::LabLayout(invocation.LabFolder()), {}, {}, {}};
    try {
        definition = lab::LoadLab(invocation.LabFolder());
    } catch (const platform::lab::LabFileError& error) {
        std::fprintf(stderr, "ntlab: %s\nntlab: nothing started\n", error.what());
        return kBadInput;
    }
    const lab::LabLayout& layout = definition.layout;
    LabLock lock(layout);
    if (!lock.Held(layout)) {
        return kFailed;
    }
    std::error_code created;
    fs::create_directories(layout.StateFolder(), created);
    if (created) {
        std::fprintf(stderr, "ntlab: cannot create %s: %s\nntlab: nothing started\n",
                     layout.StateFolder().c_str(), created.message().c_str());
        return kFailed;
    }
    std::printf("lab %s\n", layout.Folder().c_str());
    std::vector<std::pair<const platform::lab::ComputerDef*, pid_t>> launched;
    std::string failure;
    for (const platform::lab::ComputerDef& computer : definition.network.computers) {
        if (std::optional<node::ProcessRecord> running = RunningNode(layout, computer.name)) {
            std::printf("  %-15s %-21s already up (process %d)\n", computer.name.c_str(),
                        Address(computer).c_str(), static_cast<int>(running->pid));
            continue;
        }
        if (std::optional<node::ProcessRecord> stray = NodeProcess(layout, computer.name)) {
            failure = computer.name + ": an ntnode of this lab runs without its pid file (process " +
                      std::to_string(stray->pid) + "); end it with ntlab stop";
            break;
        }
        pid_t pid = LaunchNode(layout, computer.name, invocation.timeScale, failure);
        if (pid < 0) {
            failure = computer.name + ": " + failure;
            break;
        }
        launched.emplace_back(&computer, pid);
    }
    for (const auto& [computer, pid] : launched) {
        if (!failure.empty()) {
            break;
        }
        std::string why;
        if (!WaitUntilAnswering(layout, *computer, pid, why)) {
            failure = computer->name + ": " + why + "\n" + NodeLogTail(layout, computer->name);
            break;
        }
        std::printf("  %-15s %-21s up (process %d)\n", computer->name.c_str(), Address(*computer).c_str(),
                    static_cast<int>(pid));
    }
    if (!failure.empty()) {
        // Nothing half-started stays: the computers started by this command go again.
        for (const auto& [computer, pid] : launched) {
            StopLaunched(layout, computer->name, pid);
        }
        std::fprintf(stderr, "ntlab: %s", failure.c_str());
        std::fprintf(stderr, "%sntlab: start abandoned; the computers it had started are stopped again\n",
                     failure.ends_with("\n") ? "" : "\n");
        return kFailed;
    }
    return 0;
}

int StopCommand(LabInvocation& invocation) {
    if (!invocation.TakeOnlyLabArgument("stop [LAB]")) {
        return kBadInput;
    }
    lab::LabLayout layout(invocation.LabFolder());
    platform::lab::LabNetwork network;
    std::vector<LabComputer> computers = ComputersOf(layout, network);
    if (computers.empty()) {
        std::printf("lab %s: no computers to stop\n", layout.Folder().c_str());
        return 0;
    }
    LabLock lock(layout);
    if (!lock.Held(layout)) {
        return kFailed;
    }
    std::printf("lab %s\n", layout.Folder().c_str());
    for (const LabComputer& computer : computers) {
        const char* outcome = "";
        switch (StopComputer(layout, computer.name, computer.def)) {
        case StopOutcome::Stopped:
            outcome = "stopped";
            break;
        case StopOutcome::FoundOnItsPort:
            outcome = "stopped (its pid file was missing; found running all the same)";
            break;
        case StopOutcome::DiedBefore:
            outcome = "had ended; what it left running is stopped";
            break;
        case StopOutcome::NotRunning:
            outcome = "was not running";
            break;
        }
        std::printf("  %-15s %s%s\n", computer.name.c_str(), outcome,
                    computer.def == nullptr ? " (not in network.toml, but it has state)" : "");
    }
    return 0;
}

int ResetCommand(LabInvocation& invocation) {
    if (!invocation.TakeOnlyLabArgument("reset [LAB]")) {
        return kBadInput;
    }
    lab::LabLayout layout(invocation.LabFolder());
    std::error_code error;
    if (!fs::is_regular_file(layout.NetworkFile(), error)) {
        std::fprintf(stderr, "ntlab: %s is not a lab (it has no network.toml); nothing deleted\n",
                     layout.Folder().c_str());
        return kBadInput;
    }
    LabLock lock(layout);
    if (!lock.Held(layout)) {
        return kFailed;
    }
    platform::lab::LabNetwork network;
    std::vector<LabComputer> computers = ComputersOf(layout, network);
    if (std::optional<std::pair<std::string, pid_t>> running = AnyRunning(layout, computers)) {
        std::fprintf(stderr, "ntlab: %s is running (process %d); stop the lab first (ntlab stop)\n",
                     running->first.c_str(), static_cast<int>(running->second));
        return kFailed;
    }
    // What the lab made under state/: a folder per computer, the shared disks' reservations (and
    // the lock file of earlier versions). Anything else found there is left alone.
    for (const LabComputer& computer : computers) {
        fs::remove_all(layout.ComputerState(computer.name), error);
        if (error) {
            std::fprintf(stderr, "ntlab: %s: %s\n", layout.ComputerState(computer.name).c_str(),
                         error.message().c_str());
            return kFailed;
        }
    }
    fs::remove_all(platform::storage::FabricStateFolder(layout.Folder()), error); // the reservations
    fs::remove(layout.StateFolder() / "ntlab.lock", error);
    if (fs::is_empty(layout.StateFolder(), error)) {
        fs::remove(layout.StateFolder(), error);
    }
    std::printf("lab %s: state cleared\n", layout.Folder().c_str());
    if (fs::exists(layout.StateFolder(), error)) {
        std::printf("  left alone in %s: what the lab did not make there\n", layout.StateFolder().c_str());
    }
    return 0;
}

} // namespace ntsim::ntlab
