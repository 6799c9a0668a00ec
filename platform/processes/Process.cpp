/*
 * Implements CreateProcessW, WaitForSingleObject and GetExitCodeProcess by forking and executing a
 * Linux program. CreateProcessW splits the command line and locates the program: through the drive
 * map for a path, otherwise in the executable's folder, the current folder and PATH, each with and
 * without ".exe". It then resolves an optional working folder, and Spawn forks, with exec failures
 * reported through a close-on-exec pipe. The child becomes a ProcessObject holding its pid and,
 * when available, a pidfd. Reap collects the exit code under a mutex and caches it, and WaitUntil
 * alternates Reap with polling the pidfd or sleeping.
 */
#include "platform/processes/Process.h"

#include "platform/clock/Clock.h"
#include "platform/files/NtPath.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/Utf16.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Sets the thread's last error and returns FALSE, so each failure path is one return statement.
BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// A file descriptor closed when its owner goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    // -1 means no descriptor; only non-negative values are closed.
    ~Descriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    // Copying is deleted so a descriptor is never closed twice.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// m_mutex serialises Reap and ExitCode, so one thread at a time calls waitpid and the exit code is
// recorded once.
class ProcessObject : public platform::KernelObject {
public:
    ProcessObject(pid_t pid, int pidFd) : m_pid(pid), m_pidFd(pidFd) {}
    // A last non-blocking reap; a child still running at this point is not waited for.
    ~ProcessObject() override { Reap(false); }

    // True once the process has ended (and its exit code is known).
    bool Reap(bool block) {
        std::lock_guard lock(m_mutex);
        // Once the code is cached, waitpid is not called again, because a reaped pid is no longer
        // this process's child.
        if (m_exitCode) {
            return true;
        }
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child runs and -1 on error; both leave the
        // code unset.
        pid_t done = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
        if (done != m_pid) {
            return false;
        }
        // A child ended by a signal gets 128 plus the signal number; SIGKILL (9) gives 137.
        m_exitCode = WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status))
                                       : 128 + static_cast<DWORD>(WTERMSIG(status));
        return true;
    }

    // Waits until the process ends or the real-time deadline passes.
    bool WaitUntil(std::chrono::steady_clock::time_point deadline) {
        while (!Reap(false)) {
            // The remaining time is rounded down to whole milliseconds, so less than 1 ms left
            // counts as expired.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return false;
            }
            // The process's descriptor becomes readable when it ends; without one, short steps.
            int step = static_cast<int>(std::min<long long>(left.count(), m_pidFd.Get() >= 0 ? 1000 : 10));
            if (m_pidFd.Get() >= 0) {
                pollfd watch{m_pidFd.Get(), POLLIN, 0};
                ::poll(&watch, 1, step);
            } else {
                ::usleep(static_cast<useconds_t>(step) * 1000);
            }
        }
        return true;
    }

    DWORD ExitCode() {
        std::lock_guard lock(m_mutex);
        // STILL_ACTIVE until Reap has seen the end; ExitCode itself never reaps.
        return m_exitCode.value_or(STILL_ACTIVE);
    }

private:
    std::mutex m_mutex;
    pid_t m_pid;
    Descriptor m_pidFd;
    // Empty until a Reap has seen the child end.
    std::optional<DWORD> m_exitCode;
};

// The thread handle a new process comes with; nothing can be done with it but close it.
class ThreadObject : public platform::KernelObject {};

// The command line split as the system's programs split theirs.
std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
    std::vector<std::u16string> words;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) {
            ++i;
        }
        if (i >= line.size()) {
            return words;
        }
        std::u16string word;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != u' ' && line[i] != u'\t'))) {
            std::size_t slashes = 0;
            while (i < line.size() && line[i] == u'\\') {
                ++slashes;
                ++i;
            }
            if (i < line.size() && line[i] == u'"') {
                // Two backslashes before a quote give one backslash and open or close quoting;
                // three give one backslash and a literal quote.
                word.append(slashes / 2, u'\\');
                if (slashes % 2 == 1) {
                    word += u'"';
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                word.append(slashes, u'\\');
                // After a backslash run with no quote after it, the backslashes stay literal and
                // the next character is left for the next round, where it is either taken or ends
                // the word.
                if (slashes == 0) {
                    word += line[i++];
                }
            }
        }
        words.push_back(std::move(word));
    }
}

// The suffix test ignores ASCII case, so "TOOL.EXE" counts.
bool EndsWithExe(std::u16string_view name) {
    return name.size() >= 4 && platform::EqualsIgnoreCase(name.substr(name.size() - 4), u".exe");
}

// A runnable regular file at `file`, or at `file` with ".exe" added or taken away.
std::optional<fs::path> RunnableVariant(const fs::path& file) {
    // The path as given is tried first, so "tool.exe" beats "tool" when both exist. The error_code
    // overload keeps a missing file from throwing.
    std::vector<fs::path> candidates{file};
    std::u16string name = platform::ToUtf16(file.filename().string());
    if (EndsWithExe(name)) {
        // Example: "/bin/tool.EXE" also tries "/bin/tool"; "/bin/tool" also tries "/bin/tool.exe".
        candidates.push_back(file.parent_path() /
                             file.filename().string().substr(0, file.filename().string().size() - 4));
    } else {
        candidates.push_back(fs::path(file.string() + ".exe"));
    }
    for (const fs::path& candidate : candidates) {
        std::error_code error;
        if (fs::is_regular_file(candidate, error)) {
            return candidate;
        }
    }
    return std::nullopt;
}

DWORD FindProgram(std::u16string_view name, fs::path& out) {
    bool hasFolder = name.find_first_of(u"\\/:") != std::u16string_view::npos;
    if (hasFolder) {
        platform::NtPathParts parts;
        fs::path file;
        DWORD status = platform::DriveMap::ForThisProcess().ResolveLocal(name, parts, file);
        if (status != ERROR_SUCCESS) {
            // An unknown drive is reported as ERROR_PATH_NOT_FOUND; other resolution errors pass
            // through unchanged.
            return status == ERROR_INVALID_DRIVE ? ERROR_PATH_NOT_FOUND : status;
        }
        if (parts.kind == platform::NtPathParts::Kind::Unc) {
            return ERROR_NOT_SUPPORTED;
        }
        std::optional<fs::path> found = RunnableVariant(file);
        if (!found) {
            std::error_code error;
            // A missing file in an existing folder gives ERROR_FILE_NOT_FOUND; a missing folder
            // gives ERROR_PATH_NOT_FOUND.
            return fs::is_directory(file.parent_path(), error) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
        }
        out = *found;
        return ERROR_SUCCESS;
    }
    std::vector<fs::path> folders;
    std::error_code error;
    // The search order is the running executable's own folder, then the current folder, then PATH.
    // When /proc/self/exe cannot be read, that first folder is left out.
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        folders.push_back(self.parent_path());
    }
    // On failure current_path yields an empty path, and folder / file is then the bare name,
    // relative to the current folder.
    folders.push_back(fs::current_path(error));
    std::string searchPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    for (std::size_t start = 0; start <= searchPath.size();) {
        // end is clamped to the string's size, so the last entry needs no trailing colon. Empty
        // entries, as in "/a::/b", are skipped, and an empty PATH adds no folder.
        std::size_t end = std::min(searchPath.find(':', start), searchPath.size());
        if (end > start) {
            folders.emplace_back(searchPath.substr(start, end - start));
        }
        start = end + 1;
    }
    // The name is used without case folding, so whether it matches depends on the file system's
    // case rules.
    std::string file = platform::ToUtf8(name);
    for (const fs::path& folder : folders) {
        if (std::optional<fs::path> found = RunnableVariant(folder / file)) {
            out = *found;
            return ERROR_SUCCESS;
        }
    }
    return ERROR_FILE_NOT_FOUND;
}

// Forks and runs `program`; the child reports a failed exec through a pipe closed on exec.
DWORD Spawn(const fs::path& program, const std::vector<std::string>& arguments,
            const std::optional<fs::path>& folder, pid_t& pid) {
    // argv points into `arguments`, which must stay unchanged until execve; the forked child has
    // its own copy of that memory.
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    int report[2];
    // Both ends are close-on-exec, so a successful execve closes the child's write end and the
    // parent reads end-of-file; only a failed chdir or exec writes an errno.
    if (::pipe2(report, O_CLOEXEC) != 0) {
        return ERROR_NO_SYSTEM_RESOURCES;
    }
    Descriptor reader(report[0]);
    // The strings are built before fork, so the child only calls chdir, execve, write and _exit.
    std::string programFile = program.string();
    std::string folderName = folder ? folder->string() : std::string();
    pid = ::fork();
    if (pid < 0) {
        ::close(report[1]);
        return ERROR_NO_SYSTEM_RESOURCES;
    }
    if (pid == 0) {
        int error = 0;
        // A failed chdir is reported through the pipe just as a failed exec is.
        if (!folderName.empty() && ::chdir(folderName.c_str()) != 0) {
            error = errno;
        } else {
            ::execve(programFile.c_str(), argv.data(), environ);
            error = errno;
        }
        // The child ends with status 127 whatever write returns; _exit skips atexit handlers and
        // stream flushing.
        ssize_t ignored = ::write(report[1], &error, sizeof(error));
        (void)ignored;
        ::_exit(127);
    }
    ::close(report[1]);
    int childError = 0;
    // The read blocks until the child either execs, giving 0 bytes and success, or writes its
    // errno. It can see end-of-file only because the parent's own write end was closed just
    // before.
    ssize_t got = ::read(reader.Get(), &childError, sizeof(childError));
    if (got == static_cast<ssize_t>(sizeof(childError))) {
        ::waitpid(pid, nullptr, 0);
        // The failed child is reaped here. ENOENT becomes ERROR_FILE_NOT_FOUND; every other errno,
        // including one from chdir, becomes ERROR_ACCESS_DENIED.
        return childError == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
    }
    return ERROR_SUCCESS;
}

} // namespace

BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES,
                    LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory,
                    LPSTARTUPINFOW lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation) {
    // An application name or a command line must be given; bInheritHandles and dwCreationFlags are
    // not looked at.
    if (lpStartupInfo == nullptr || lpProcessInformation == nullptr ||
        (lpApplicationName == nullptr && lpCommandLine == nullptr)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    if (lpEnvironment != nullptr) {
        return Fail(ERROR_NOT_SUPPORTED);
    }
    *lpProcessInformation = PROCESS_INFORMATION{};
    std::vector<std::u16string> words = SplitCommandLine(platform::WideView(lpCommandLine));
    // The program is lpApplicationName when given, else the first word; an empty result, as from a
    // blank command line, is ERROR_INVALID_PARAMETER.
    std::u16string programName = lpApplicationName != nullptr
                                     ? std::u16string(platform::WideView(lpApplicationName))
                                 : words.empty() ? std::u16string()
                                                 : words.front();
    if (programName.empty()) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    fs::path program;
    DWORD status = FindProgram(programName, program);
    std::optional<fs::path> folder;
    // The folder is resolved only after the program was found, and it must be an existing
    // directory; otherwise ERROR_PATH_NOT_FOUND replaces ResolveLocal's result.
    if (status == ERROR_SUCCESS && lpCurrentDirectory != nullptr) {
        platform::NtPathParts parts;
        fs::path resolved;
        status = platform::DriveMap::ForThisProcess().ResolveLocal(platform::WideView(lpCurrentDirectory),
                                                                   parts, resolved);
        std::error_code error;
        if (status != ERROR_SUCCESS || !fs::is_directory(resolved, error)) {
            status = ERROR_PATH_NOT_FOUND;
        }
        folder = resolved;
    }
    if (status != ERROR_SUCCESS) {
        return Fail(status);
    }
    // The arguments keep the command line's own first word as argv[0]; only an empty word list
    // falls back to the program's path.
    std::vector<std::string> arguments;
    for (const std::u16string& word : words) {
        arguments.push_back(platform::ToUtf8(word));
    }
    if (arguments.empty()) {
        arguments.push_back(program.string());
    }
    pid_t pid = 0;
    status = Spawn(program, arguments, folder, pid);
    if (status != ERROR_SUCCESS) {
        return Fail(status);
    }
    // When pidfd_open fails it returns -1, and ProcessObject then waits by sleeping in short
    // steps.
    int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    HANDLE process = platform::InsertHandle(std::make_shared<ProcessObject>(pid, pidFd));
    HANDLE thread = platform::InsertHandle(std::make_shared<ThreadObject>());
    if (process == nullptr || thread == nullptr) {
        if (process != nullptr) {
            CloseHandle(process);
        }
        return Fail(ERROR_NO_SYSTEM_RESOURCES); // the child runs on; nobody can wait for it
    }
    *lpProcessInformation =
        PROCESS_INFORMATION{process, thread, static_cast<DWORD>(pid), static_cast<DWORD>(pid)};
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    std::shared_ptr<ProcessObject> process = platform::ObjectAs<ProcessObject>(hHandle);
    if (!process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    // INFINITE blocks in waitpid; any other timeout goes through WaitUntil, with DeadlineAfter
    // turning the milliseconds into a steady_clock deadline.
    if (dwMilliseconds == INFINITE) {
        process->Reap(true);
        return WAIT_OBJECT_0;
    }
    return process->WaitUntil(platform::DeadlineAfter(dwMilliseconds)) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
    std::shared_ptr<ProcessObject> process = platform::ObjectAs<ProcessObject>(hProcess);
    if (!process) {
        return Fail(ERROR_INVALID_HANDLE);
    }
    if (lpExitCode == nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    // A non-blocking reap comes first, so a child that ended since the last call reports its
    // status instead of STILL_ACTIVE.
    process->Reap(false);
    *lpExitCode = process->ExitCode();
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
