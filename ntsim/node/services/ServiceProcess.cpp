/*
 * Starts a service's Linux program with posix_spawn in a new process group, with standard input
 * from /dev/null, descriptors above standard error closed, SIGPIPE, SIGTERM and SIGINT back at
 * their defaults and no signal blocked. A thread of each process blocks in waitpid, then marks the
 * shared end state and calls the exit handler with the status turned into a DWORD. Terminate and
 * the destructor wait on that same end state, signalling the whole group through the negative pid.
 */
#include "ntsim/node/services/ServiceProcess.h"

#include "platform/clock/Clock.h"
#include "platform/win32/WinError.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ntsim::node {
namespace {

// Any errno not listed here, for example E2BIG, becomes ERROR_GEN_FAILURE.
DWORD SpawnError(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case ENOEXEC:
        return ERROR_BAD_FORMAT;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_GEN_FAILURE;
    }
}

// The pointers point into `texts`, so those strings must stay alive and unresized until
// posix_spawn has returned; the trailing nullptr ends the array as argv and envp require.
std::vector<char*> PointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// A normal exit gives its exit code; a process ended by SIGKILL (9) gives 128 + 9 = 137.
DWORD ExitStatusOf(int status) {
    if (WIFEXITED(status)) {
        return static_cast<DWORD>(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return 128u + static_cast<DWORD>(WTERMSIG(status));
    }
    return ERROR_GEN_FAILURE;
}

} // namespace

DWORD ServiceProcess::Start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                            const std::vector<std::string>& environment, ExitHandler onExit,
                            std::unique_ptr<ServiceProcess>& out) {
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // Copied because PointersTo needs non-const strings to take writable data() pointers from.
    std::vector<std::string> envp = environment;
    std::vector<char*> argvPointers = PointersTo(argv);
    std::vector<char*> envPointers = PointersTo(envp);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // ntnode's sockets and files are none of the service's business.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // Process group 0 makes the child lead a new group whose id equals its pid, which is what lets
    // kill(-m_pid, ...) reach every process it starts.
    posix_spawnattr_setpgroup(&attributes, 0);
    // Set to default because ignored dispositions survive exec, and a service ignoring SIGTERM
    // would only end at SIGKILL.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    int error =
        posix_spawn(&pid, argv[0].c_str(), &actions, &attributes, argvPointers.data(), envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // On failure no ServiceProcess exists, no thread starts and `out` is left as it was.
    if (error != 0) {
        return SpawnError(error);
    }

    std::unique_ptr<ServiceProcess> process(new ServiceProcess(pid));
    // The thread holds its own shared copy of the end state, never `this`, so it stays valid after
    // a destructor that detached it.
    process->m_waiter = std::thread([pid, end = process->m_end, onExit = std::move(onExit)] {
        int status = 0;
        // Retried only on EINTR; any other failure falls through with status 0, which ExitStatusOf
        // reports as exit code 0.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        {
            std::lock_guard lock(end->mutex);
            end->ended = true;
        }
        end->changed.notify_all();
        // Called after the end mutex is released and waiters are woken, so a handler that destroys
        // this object does not deadlock in Terminate.
        if (onExit) {
            onExit(pid, ExitStatusOf(status));
        }
    });
    out = std::move(process);
    return ERROR_SUCCESS;
}

ServiceProcess::~ServiceProcess() {
    Terminate(2000);
    // Joining its own thread would throw, hence the detach when the destructor runs inside the
    // exit handler.
    if (m_waiter.get_id() == std::this_thread::get_id()) {
        m_waiter.detach(); // the last owner let go in the exit handler, which is ending now
    } else if (m_waiter.joinable()) {
        m_waiter.join();
    }
}

bool ServiceProcess::Ended() const {
    std::lock_guard lock(m_end->mutex);
    return m_end->ended;
}

void ServiceProcess::Terminate(DWORD graceMilliseconds) {
    std::unique_lock lock(m_end->mutex);
    // Nothing to signal once the waiter has reaped the process; the pid may already belong to
    // another.
    if (m_end->ended) {
        return;
    }
    ::kill(-m_pid, SIGTERM);
    // wait_until with a predicate returns false only when the grace runs out with the process
    // still alive.
    if (!m_end->changed.wait_until(lock, platform::DeadlineAfter(graceMilliseconds),
                                   [&] { return m_end->ended; })) {
        ::kill(-m_pid, SIGKILL);
        m_end->changed.wait(lock, [&] { return m_end->ended; });
    }
}

} // namespace ntsim::node
