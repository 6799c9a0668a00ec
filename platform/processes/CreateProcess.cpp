// CreateProcessW: the program found through the search path, started as a Linux process in a
// process group of its own with the standard handles it was given.
#include "platform/files/NtPath.h"
#include "platform/lab/LabEnvironment.h"
#include "platform/processes/Process.h"
#include "platform/processes/internal/CommandLine.h"
#include "platform/processes/internal/ProcessObjects.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/Utf16.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The caller's current environment, handed to posix_spawn so the child inherits it as it stands.
extern char** environ;

namespace platform::processes {
namespace {

namespace fs = std::filesystem;

// Only an existing regular file counts; stat follows symbolic links, so a link to a regular file
// qualifies while a directory does not.
bool IsProgramFile(const fs::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The dot must lie in the last path component: in "dir.d\tool" a separator follows the dot, so the
// name has no extension.
bool HasExtension(std::u16string_view name) {
    std::size_t dot = name.rfind(u'.');
    return dot != std::u16string_view::npos && name.find_first_of(u"\\/", dot) == std::u16string_view::npos;
}

// A program file `name` can name: with ".exe" added when it has no extension, and, for a name
// ending in ".exe", also without it (the lab's own programs are built without the extension).
std::vector<std::u16string> ProgramFileNames(std::u16string name) {
    // Example: "tool" becomes "tool.exe", and the check below then adds "tool" as a second
    // candidate; "tool.EXE" gives "tool.EXE" then "tool".
    if (!HasExtension(name)) {
        name += u".exe";
    }
    std::vector<std::u16string> names{name};
    constexpr std::u16string_view kExe = u".exe";
    if (name.size() > kExe.size() &&
        platform::EqualsIgnoreCase(std::u16string_view(name).substr(name.size() - kExe.size()), kExe)) {
        names.push_back(name.substr(0, name.size() - kExe.size()));
    }
    return names;
}

// The program `name` names: a path as it stands (an NT path of this computer), a bare name in
// each folder of the search path in turn.
std::optional<fs::path> FindProgram(const std::u16string& name) {
    const std::vector<std::u16string> candidates = ProgramFileNames(name);
    // A backslash, slash or colon makes the name a path, resolved through this process's drive map
    // and never searched for; the first candidate that is a regular file wins, so "x.exe" is
    // preferred over "x".
    if (name.find_first_of(u"\\/:") != std::u16string::npos) {
        for (const std::u16string& candidate : candidates) {
            NtPathParts parts;
            fs::path file;
            if (DriveMap::ForThisProcess().ResolveLocal(candidate, parts, file) == ERROR_SUCCESS &&
                IsProgramFile(file)) {
                return file;
            }
        }
        return std::nullopt;
    }
    std::string path = lab::EnvironmentValue("PATH").value_or("");
    std::size_t start = 0;
    // Using start <= size lets a trailing colon produce a final empty folder. Empty folders, as in
    // "/a::/b", are skipped, and an unset PATH yields only one empty folder, so nothing is found.
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        std::string folder = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        for (const std::u16string& candidate : candidates) {
            fs::path file;
            // Every candidate is tried in one folder before the next folder, so an earlier
            // folder's "tool" wins over a later folder's "tool.exe".
            if (!folder.empty() && AppendIgnoringCase(folder, {candidate}, file) == ERROR_SUCCESS &&
                IsProgramFile(file)) {
                return file;
            }
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return std::nullopt;
}

// Maps posix_spawn's errno to a Win32 error; anything not listed becomes ERROR_GEN_FAILURE.
DWORD SpawnError(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case ENOEXEC:
        return ERROR_BAD_EXE_FORMAT;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_GEN_FAILURE;
    }
}

// The descriptor a standard handle gives the child: an inheritable pipe end's, else none.
std::shared_ptr<AnonymousPipeEnd> InheritedEnd(HANDLE handle, bool inherit) {
    // Gives null for a handle that is not an anonymous pipe end, for one not marked inheritable,
    // and for every handle when inherit is false; a null result sends that stream to /dev/null.
    auto end = ObjectAs<AnonymousPipeEnd>(handle);
    return inherit && end != nullptr && end->Inheritable() ? end : nullptr;
}

// Owns the spawn file actions and attributes, destroying them when it leaves scope; copying is
// deleted so they are destroyed only once.
class SpawnSettings {
public:
    SpawnSettings() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSettings() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

DWORD Spawn(const fs::path& program, const std::vector<std::u16string>& words, const STARTUPINFOW& startup,
            bool inherit, pid_t& pid) {
    // argv[0] is the resolved program path; the command line's first word is skipped, and the
    // other words are converted to UTF-8.
    std::vector<std::string> argv{program.string()};
    for (std::size_t i = 1; i < words.size(); ++i) {
        argv.push_back(ToUtf8(words[i]));
    }
    // These pointers point into argv's strings, so argv must stay alive and unchanged until
    // posix_spawn has run.
    std::vector<char*> pointers;
    for (std::string& word : argv) {
        pointers.push_back(word.data());
    }
    pointers.push_back(nullptr);

    SpawnSettings settings;
    bool useHandles = (startup.dwFlags & STARTF_USESTDHANDLES) != 0;
    const HANDLE handles[3] = {startup.hStdInput, startup.hStdOutput, startup.hStdError};
    // Without STARTF_USESTDHANDLES the child shares the caller's console: its standard handles.
    for (int target = 0; useHandles && target < 3; ++target) {
        auto end = InheritedEnd(handles[target], inherit);
        if (end != nullptr) {
            posix_spawn_file_actions_adddup2(&settings.actions, end->Fd(), target);
        } else {
            posix_spawn_file_actions_addopen(&settings.actions, target, "/dev/null", O_RDWR, 0);
        }
    }
    // Process group 0 together with POSIX_SPAWN_SETPGROUP makes the child the leader of a new
    // group whose id is its pid. ProcessObject::Terminate relies on this when it signals
    // kill(-pid).
    posix_spawnattr_setpgroup(&settings.attributes, 0);
    // In the child, SIGPIPE, SIGTERM and SIGINT go back to their default action and the mask is
    // cleared, so ignored or blocked signals of the caller are not passed on. These settings act
    // only through the flags set below.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&settings.attributes, &defaults);
    posix_spawnattr_setsigmask(&settings.attributes, &none);
    posix_spawnattr_setflags(&settings.attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    int error =
        posix_spawn(&pid, argv[0].c_str(), &settings.actions, &settings.attributes, pointers.data(), environ);
    return error == 0 ? ERROR_SUCCESS : SpawnError(error);
}

} // namespace
} // namespace platform::processes

BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES,
                    LPSECURITY_ATTRIBUTES, BOOL bInheritHandles, DWORD dwCreationFlags, LPVOID lpEnvironment,
                    LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                    LPPROCESS_INFORMATION lpProcessInformation) {
    namespace processes = platform::processes;
    // Rejects a null command line or result structure, any environment or directory, and any
    // creation flag other than NORMAL_PRIORITY_CLASS.
    if (lpCommandLine == nullptr || lpEnvironment != nullptr || lpCurrentDirectory != nullptr ||
        lpStartupInfo == nullptr || lpProcessInformation == nullptr ||
        (dwCreationFlags & ~NORMAL_PRIORITY_CLASS) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The program is the one lpApplicationName names, else the command line's first word; the
    // command line is what the program gets as its arguments either way.
    std::vector<std::u16string> words = processes::SplitCommandLine(platform::WideView(lpCommandLine));
    // Example: u"tool \"a b\" c" gives the words {tool, a b, c}, and the child gets {resolved
    // path, "a b", "c"}. A blank command line with no application name gives no words and so
    // ERROR_FILE_NOT_FOUND.
    std::optional<std::filesystem::path> program =
        lpApplicationName != nullptr
            ? processes::FindProgram(std::u16string(platform::WideView(lpApplicationName)))
            : (words.empty() ? std::nullopt : processes::FindProgram(words.front()));
    if (!program) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    pid_t pid = 0;
    DWORD status = processes::Spawn(*program, words, *lpStartupInfo, bInheritHandles != FALSE, pid);
    if (status != ERROR_SUCCESS) {
        SetLastError(status);
        return FALSE;
    }
    // The constructor starts the reaper thread, so the child is waited for even if handle
    // insertion fails below.
    auto process = std::make_shared<processes::ProcessObject>(pid);
    HANDLE processHandle = platform::InsertHandle(process);
    // The thread handle is made only once the process handle exists. If either fails, the child's
    // group is killed with exit code ERROR_NO_SYSTEM_RESOURCES and any process handle is closed.
    HANDLE threadHandle = processHandle != nullptr
                              ? platform::InsertHandle(std::make_shared<processes::ThreadObject>())
                              : nullptr;
    if (threadHandle == nullptr) {
        process->Terminate(ERROR_NO_SYSTEM_RESOURCES);
        if (processHandle != nullptr) {
            CloseHandle(processHandle);
        }
        SetLastError(ERROR_NO_SYSTEM_RESOURCES);
        return FALSE;
    }
    *lpProcessInformation =
        PROCESS_INFORMATION{processHandle, threadHandle, static_cast<DWORD>(pid), static_cast<DWORD>(pid)};
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
