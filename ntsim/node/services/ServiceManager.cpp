/*
 * Keeps a computer's service table and serves the service control manager calls on it, with all
 * state guarded by m_mutex. Built-ins come from the setup's profile definitions minus those
 * recorded as removed, and created services come from the database file. Every change to the set
 * of created or removed services is written at once through Save. Clients open a manager handle,
 * then service handles whose rights Grant decides. Starting a service that has a program launches
 * a process that connects back with a token; ControlService then hands it controls through
 * NextControl, and the process reports its state through ReportStatus, with m_changed waking
 * whichever side waits. A service marked for deletion leaves the table only once it is stopped and
 * no handle or start pins it.
 */
#include "ntsim/node/services/ServiceManager.h"

#include "ntsim/lab/TomlText.h"
#include "ntsim/node/core/ProcessBook.h"
#include "platform/clock/Clock.h"
#include "platform/lab/LabFileError.h"
#include "platform/logon/LogonProof.h"
#include "platform/services/ScmWire.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/Utf16.h"
#include "platform/win32/WinError.h"

#include <algorithm>

namespace ntsim::node {
namespace {

// A dependency chain deeper than this fails with ERROR_SERVICE_DEPENDENCY_FAIL. This also ends a
// cycle, because each service in the cycle is still stopped when it is reached again.
constexpr int kMaxDependencyDepth = 16;

// What a caller who does not administer the computer may have.
constexpr DWORD kLookManagerRights =
    SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE | SC_MANAGER_QUERY_LOCK_STATUS | READ_CONTROL;
// These rights let a non-administrator query a service and send it user-defined controls, but not
// start, stop, pause or delete it.
constexpr DWORD kLookServiceRights = SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS |
                                     SERVICE_ENUMERATE_DEPENDENTS | SERVICE_INTERROGATE |
                                     SERVICE_USER_DEFINED_CONTROL | READ_CONTROL;

// Generic rights in terms of the object's own.
DWORD MapGeneric(DWORD access, bool manager) {
    // Specific bits pass through unchanged and the four generic bits are cleared. For example,
    // GENERIC_READ on a service becomes STANDARD_RIGHTS_READ | SERVICE_QUERY_CONFIG |
    // SERVICE_QUERY_STATUS | SERVICE_INTERROGATE | SERVICE_ENUMERATE_DEPENDENTS.
    DWORD mapped = access & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL);
    if (access & GENERIC_READ) {
        mapped |= manager ? STANDARD_RIGHTS_READ | SC_MANAGER_ENUMERATE_SERVICE | SC_MANAGER_QUERY_LOCK_STATUS
                          : STANDARD_RIGHTS_READ | SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS |
                                SERVICE_INTERROGATE | SERVICE_ENUMERATE_DEPENDENTS;
    }
    if (access & GENERIC_WRITE) {
        mapped |= manager ? STANDARD_RIGHTS_WRITE | SC_MANAGER_CREATE_SERVICE | SC_MANAGER_MODIFY_BOOT_CONFIG
                          : STANDARD_RIGHTS_WRITE | SERVICE_CHANGE_CONFIG;
    }
    if (access & GENERIC_EXECUTE) {
        mapped |= manager ? STANDARD_RIGHTS_EXECUTE | SC_MANAGER_CONNECT | SC_MANAGER_LOCK
                          : STANDARD_RIGHTS_EXECUTE | SERVICE_START | SERVICE_STOP | SERVICE_PAUSE_CONTINUE |
                                SERVICE_USER_DEFINED_CONTROL;
    }
    if (access & GENERIC_ALL) {
        mapped |= manager ? SC_MANAGER_ALL_ACCESS : SERVICE_ALL_ACCESS;
    }
    return mapped;
}

// The rights granted for `desired`, or ERROR_ACCESS_DENIED.
DWORD Grant(DWORD desired, bool manager, bool administrator, DWORD& granted) {
    // The full set is what an administrator may have. Anyone else gets the look-only set for the
    // object's kind.
    DWORD all = manager ? SC_MANAGER_ALL_ACCESS : SERVICE_ALL_ACCESS;
    DWORD allowed = administrator ? all : (manager ? kLookManagerRights : kLookServiceRights);
    DWORD wanted = MapGeneric(desired, manager);
    // MAXIMUM_ALLOWED never fails and ignores the other requested bits. A non-administrator asking
    // for MAXIMUM_ALLOWED | SC_MANAGER_CREATE_SERVICE is granted exactly kLookManagerRights.
    if (wanted & MAXIMUM_ALLOWED) {
        granted = allowed;
        return ERROR_SUCCESS;
    }
    // Bits outside the object's full set are rejected as a bad parameter before any access check,
    // even for an administrator. A desired access of 0 passes both tests and grants no rights.
    if ((wanted & ~all) != 0) {
        return ERROR_INVALID_PARAMETER;
    }
    if ((wanted & ~allowed) != 0) {
        return ERROR_ACCESS_DENIED;
    }
    granted = wanted;
    return ERROR_SUCCESS;
}

// Map keys are the upper-cased name, so "Spooler" and "SPOOLER" find the same entry.
std::u16string KeyOf(std::u16string_view name) {
    return platform::ToUpper(name);
}

// The name must convert to UTF-8 because the database file stores it in that form.
bool IsValidServiceName(std::u16string_view name) {
    return !name.empty() && name.size() <= platform::kMaxServiceName &&
           name.find_first_of(u"\\/") == std::u16string_view::npos && platform::Utf16ToUtf8(name).has_value();
}

bool IsValidServiceType(DWORD type) {
    // Own-process and share-process types are accepted with or without
    // SERVICE_INTERACTIVE_PROCESS. The driver types are accepted only on their own.
    DWORD process = type & ~SERVICE_INTERACTIVE_PROCESS;
    if (process == SERVICE_WIN32_OWN_PROCESS || process == SERVICE_WIN32_SHARE_PROCESS) {
        return true;
    }
    return type == SERVICE_KERNEL_DRIVER || type == SERVICE_FILE_SYSTEM_DRIVER;
}

DWORD StartTypeOf(lab::ServiceStart start) {
    switch (start) {
    case lab::ServiceStart::Boot:
        return SERVICE_BOOT_START;
    case lab::ServiceStart::System:
        return SERVICE_SYSTEM_START;
    case lab::ServiceStart::Auto:
        return SERVICE_AUTO_START;
    case lab::ServiceStart::Demand:
        return SERVICE_DEMAND_START;
    case lab::ServiceStart::Disabled:
        return SERVICE_DISABLED;
    }
    // Reached only for a value outside the enum's five cases, which is treated as demand start.
    return SERVICE_DEMAND_START;
}

SERVICE_STATUS StatusOf(DWORD type, DWORD state) {
    SERVICE_STATUS status{};
    status.dwServiceType = type;
    status.dwCurrentState = state;
    // Only a running service accepts a control, and then only stop. The exit codes, checkpoint and
    // wait hint start at zero.
    status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
    return status;
}

// The program and the words after it: "C:\a b\x.exe" as it stands, or a quoted program
// followed by words separated by blanks.
void SplitProgramPath(std::u16string_view path, std::u16string& program, std::vector<std::u16string>& words) {
    // An unquoted path is taken whole, spaces included, and yields no words.
    if (path.empty() || path.front() != u'"') {
        program = std::u16string(path);
        return;
    }
    std::size_t close = path.find(u'"', 1);
    if (close == std::u16string_view::npos) {
        // With no closing quote, everything after the opening quote is the program.
        program = std::u16string(path.substr(1));
        return;
    }
    // For example, "\"C:\\My Svc\\a.exe\"  -x -y" gives the program C:\My Svc\a.exe and the words
    // {"-x", "-y"}. Runs of blanks separate words, and no quoting is recognised after the program.
    program = std::u16string(path.substr(1, close - 1));
    std::u16string_view rest = path.substr(close + 1);
    while (!rest.empty()) {
        std::size_t start = rest.find_first_not_of(u' ');
        if (start == std::u16string_view::npos) {
            break;
        }
        std::size_t end = rest.find(u' ', start);
        words.emplace_back(
            rest.substr(start, end == std::u16string_view::npos ? rest.size() - start : end - start));
        // `rest` keeps the blank at `end`, and the next pass skips it with find_first_not_of.
        rest = end == std::u16string_view::npos ? std::u16string_view() : rest.substr(end);
    }
}

// Returns 16 random bytes as hex text, or empty text when no random bytes can be had.
// LaunchProcess turns that empty result into ERROR_NOT_ENOUGH_MEMORY.
std::string NewToken() {
    std::uint8_t bytes[16];
    if (!platform::logon::RandomBytes(bytes, sizeof bytes)) {
        return {};
    }
    return lab::ToHex(bytes);
}

// Zero is what every open call leaves in `out` on failure, so it is never handed out as a handle.
// Draws repeat until they are non-zero. A failure to get random bytes returns 0, which NewHandle
// rejects.
ScHandleId NewHandleId() {
    ScHandleId id = 0;
    while (id == 0) {
        if (!platform::logon::RandomBytes(reinterpret_cast<std::uint8_t*>(&id), sizeof id)) {
            return 0;
        }
    }
    return id;
}

} // namespace

ServiceManager::ServiceManager(ServiceManagerSetup setup) : m_setup(std::move(setup)) {
    // A damaged file throws from here, so no manager is built over an unreadable database.
    SavedServices saved = LoadSavedServices(m_setup.databaseFile);
    m_removedBuiltIns = saved.removedBuiltIns;
    for (const lab::ServiceDef& def : m_setup.builtIns) {
        std::u16string name = platform::ToUtf16(def.name);
        // Removed built-ins are matched ignoring case, so the profile's spelling need not match
        // the recorded one.
        bool removed =
            std::any_of(m_removedBuiltIns.begin(), m_removedBuiltIns.end(),
                        [&](const std::u16string& r) { return platform::EqualsIgnoreCase(r, name); });
        if (removed) {
            continue;
        }
        Service service;
        service.config.name = name;
        service.config.displayName = platform::ToUtf16(def.displayName.empty() ? def.name : def.displayName);
        service.config.type = def.type;
        service.config.startType = StartTypeOf(def.start);
        service.config.binaryPath = platform::ToUtf16(def.binaryPath);
        for (const std::string& dependency : def.dependencies) {
            service.config.dependencies.push_back(platform::ToUtf16(dependency));
        }
        service.config.builtIn = true;
        // A built-in with a program runs once its process has been started.
        bool running = def.state == lab::ServiceState::Running && def.binaryPath.empty();
        service.status = StatusOf(def.type, running ? SERVICE_RUNNING : SERVICE_STOPPED);
        // Created services are inserted after the built-ins under the same upper-case keys, so a
        // created service with a built-in's name replaces that built-in.
        m_services[KeyOf(name)] = std::move(service);
    }
    bool changed = false;
    for (ServiceConfig& config : saved.created) {
        if (config.markedForDelete) {
            // Because these entries are dropped, rewriting the file below removes them from it as
            // well.
            changed = true; // nothing runs and nobody holds a handle after a restart
            continue;
        }
        config.builtIn = false;
        Service service;
        service.status = StatusOf(config.type, SERVICE_STOPPED);
        service.config = std::move(config);
        m_services[KeyOf(service.config.name)] = std::move(service);
    }
    if (changed) {
        Save();
    }
}

ServiceManager::~ServiceManager() {
    StopAll();
}

// Writes only the non-built-in services plus the removed list, because the built-ins come from the
// profile on every start. Every caller holds m_mutex except the constructor. A failure is logged
// and returned as ERROR_CANTWRITE, and memory is left as it was.
DWORD ServiceManager::Save() {
    SavedServices saved;
    saved.removedBuiltIns = m_removedBuiltIns;
    for (const auto& [key, service] : m_services) {
        if (!service.config.builtIn) {
            saved.created.push_back(service.config);
        }
    }
    std::string error;
    if (!SaveServices(m_setup.databaseFile, saved, error)) {
        if (m_setup.log) {
            m_setup.log("the service database cannot be saved: " + error);
        }
        return ERROR_CANTWRITE;
    }
    return ERROR_SUCCESS;
}

DWORD ServiceManager::NewHandle(Handle handle, ScHandleId& out) {
    ScHandleId id = NewHandleId();
    // An id that collides with an open handle, or a table already at kMaxOpenHandles, is reported
    // as out of memory rather than retried.
    if (id == 0 || m_handles.count(id) != 0 || m_handles.size() >= kMaxOpenHandles) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    if (!handle.manager) {
        // A service handle pins its entry: RemoveIfUnused keeps a deleted service while
        // openHandles is above zero. `at` requires the key to exist, which every caller has
        // checked.
        ++m_services.at(handle.serviceKey).openHandles;
    }
    m_handles[id] = std::move(handle);
    out = id;
    return ERROR_SUCCESS;
}

// The administrator flag is copied from the manager handle, so the rights on a service handle
// follow whoever opened the manager.
DWORD ServiceManager::ServiceHandleFor(const Handle& manager, std::u16string_view name, DWORD desiredAccess,
                                       Handle& out) {
    out.serviceKey = KeyOf(name);
    out.administrator = manager.administrator;
    return Grant(desiredAccess, false, manager.administrator, out.granted);
}

DWORD ServiceManager::FindHandle(ScHandleId id, bool manager, DWORD required, Handle*& out) {
    auto it = m_handles.find(id);
    // A handle of the other kind counts as invalid, so a manager handle can never be used where a
    // service handle is needed, and the reverse.
    if (it == m_handles.end() || it->second.manager != manager) {
        return ERROR_INVALID_HANDLE;
    }
    // Every bit of `required` must have been granted, not just one of them.
    if ((it->second.granted & required) != required) {
        return ERROR_ACCESS_DENIED;
    }
    out = &it->second;
    return ERROR_SUCCESS;
}

ServiceManager::Service* ServiceManager::FindService(std::u16string_view name) {
    auto it = m_services.find(KeyOf(name));
    return it == m_services.end() ? nullptr : &it->second;
}

// Searches only services whose run generation is non-zero, the value ControlService treats as "no
// process". A token therefore stops matching once OnProcessExit resets the run. The search is
// linear over all services.
ServiceManager::Service* ServiceManager::FindByToken(std::string_view token) {
    if (token.empty()) {
        return nullptr;
    }
    for (auto& [key, service] : m_services) {
        if (service.run.generation != 0 && service.run.token == token) {
            return &service;
        }
    }
    return nullptr;
}

DWORD ServiceManager::OpenManager(const Caller& caller, DWORD desiredAccess, ScHandleId& out) {
    out = 0;
    // Anonymous callers are refused before any rights are judged. Grant touches no shared state,
    // so it runs before the lock is taken.
    if (caller.kind == Caller::Kind::Anonymous) {
        return ERROR_ACCESS_DENIED;
    }
    Handle handle;
    handle.manager = true;
    handle.administrator = caller.administrator;
    DWORD status = Grant(desiredAccess, true, caller.administrator, handle.granted);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    std::lock_guard lock(m_mutex);
    return NewHandle(std::move(handle), out);
}

DWORD ServiceManager::CreateService(ScHandleId manager, ServiceConfig config, DWORD desiredAccess,
                                    ScHandleId& out) {
    out = 0;
    std::lock_guard lock(m_mutex);
    Handle* managerHandle = nullptr;
    // Every check runs before anything is inserted, so each early return leaves the table
    // unchanged.
    DWORD status = FindHandle(manager, true, SC_MANAGER_CREATE_SERVICE, managerHandle);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    if (!IsValidServiceName(config.name)) {
        return ERROR_INVALID_NAME;
    }
    // A program path is required because only built-ins may run without one.
    if (!IsValidServiceType(config.type) || config.startType > SERVICE_DISABLED ||
        config.errorControl > SERVICE_ERROR_CRITICAL || config.binaryPath.empty()) {
        return ERROR_INVALID_PARAMETER;
    }
    if (config.displayName.empty()) {
        config.displayName = config.name;
    }
    // The name clash ignores case. A name still marked for deletion gives its own error until the
    // old entry is gone.
    if (Service* existing = FindService(config.name)) {
        return existing->config.markedForDelete ? ERROR_SERVICE_MARKED_FOR_DELETE : ERROR_SERVICE_EXISTS;
    }
    // The new display name must not equal, ignoring case, any existing service's display name or
    // name.
    for (const auto& [key, other] : m_services) {
        if (platform::EqualsIgnoreCase(other.config.displayName, config.displayName) ||
            platform::EqualsIgnoreCase(other.config.name, config.displayName)) {
            return ERROR_DUPLICATE_SERVICE_NAME;
        }
    }
    Handle handle;
    // Rights are judged before the insert, so a denial needs no undo.
    status = ServiceHandleFor(*managerHandle, config.name, desiredAccess, handle);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    config.builtIn = false;
    config.markedForDelete = false;
    Service service;
    service.status = StatusOf(config.type, SERVICE_STOPPED);
    service.config = std::move(config);
    // `inserted` is always true here, because FindService has just ruled the key out.
    auto [it, inserted] = m_services.emplace(handle.serviceKey, std::move(service));
    // The file is written before a handle is given out. If the write fails, the entry is erased
    // again so that memory and the file agree.
    status = Save();
    if (status != ERROR_SUCCESS) {
        m_services.erase(it);
        return status;
    }
    return NewHandle(std::move(handle), out);
}

DWORD ServiceManager::OpenService(ScHandleId manager, std::u16string_view name, DWORD desiredAccess,
                                  ScHandleId& out) {
    out = 0;
    std::lock_guard lock(m_mutex);
    Handle* managerHandle = nullptr;
    DWORD status = FindHandle(manager, true, SC_MANAGER_CONNECT, managerHandle);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    // Only the length is checked here. Other invalid names are simply not found.
    if (name.empty() || name.size() > platform::kMaxServiceName) {
        return ERROR_INVALID_NAME;
    }
    if (FindService(name) == nullptr) {
        return ERROR_SERVICE_DOES_NOT_EXIST;
    }
    Handle handle;
    status = ServiceHandleFor(*managerHandle, name, desiredAccess, handle);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    return NewHandle(std::move(handle), out);
}

DWORD ServiceManager::StartService(ScHandleId serviceHandle, const std::vector<std::u16string>& arguments) {
    // Runs before the lock is taken, because ReapEnded takes m_mutex itself.
    ReapEnded();
    Lock lock(m_mutex);
    Handle* handle = nullptr;
    DWORD status = FindHandle(serviceHandle, false, SERVICE_START, handle);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    return StartLocked(lock, m_services.at(handle->serviceKey), arguments, 0);
}

DWORD ServiceManager::StartLocked(Lock& lock, Service& service, const std::vector<std::u16string>& arguments,
                                  int depth) {
    // Set by StopAll while it terminates processes, so no new process can start during shutdown.
    if (m_stopping) {
        return ERROR_SHUTDOWN_IN_PROGRESS;
    }
    if (service.config.markedForDelete) {
        return ERROR_SERVICE_MARKED_FOR_DELETE;
    }
    if (service.config.startType == SERVICE_DISABLED) {
        return ERROR_SERVICE_DISABLED;
    }
    // Any state other than stopped counts as already running, including the pending and paused
    // states.
    if (service.status.dwCurrentState != SERVICE_STOPPED) {
        return ERROR_SERVICE_ALREADY_RUNNING;
    }
    // Running dependencies are skipped, and stopped ones are started recursively with no
    // arguments. For example, if A depends on B and B on C, all three stopped, starting A starts
    // C, then B, then A. A dependency that is pending or paused fails the start.
    for (const std::u16string& name : service.config.dependencies) {
        Service* dependency = FindService(name);
        if (dependency == nullptr || dependency->config.markedForDelete) {
            return ERROR_SERVICE_DEPENDENCY_DELETED;
        }
        if (dependency->status.dwCurrentState == SERVICE_RUNNING) {
            continue;
        }
        if (dependency->status.dwCurrentState != SERVICE_STOPPED || depth >= kMaxDependencyDepth ||
            StartLocked(lock, *dependency, {}, depth + 1) != ERROR_SUCCESS) {
            return ERROR_SERVICE_DEPENDENCY_FAIL;
        }
    }
    // A service with no program becomes running at once, with no process and no token.
    if (service.config.binaryPath.empty()) {
        service.status = StatusOf(service.config.type, SERVICE_RUNNING);
        return ERROR_SUCCESS;
    }
    DWORD status = LaunchProcess(service, arguments);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    // The start is over once the process has connected its dispatcher (or has ended, or took
    // too long: then it is stopped and the start fails as a real manager's does). The pin keeps
    // the service's entry while the lock is released.
    std::uint64_t generation = service.run.generation;
    ++service.openHandles;
    // The generation changes when OnProcessExit resets the run. A process that ends before it
    // connects therefore wakes this wait with `answered` true, and the start still fails with
    // ERROR_SERVICE_REQUEST_TIMEOUT because it never connected.
    bool answered = m_changed.wait_until(lock, platform::DeadlineAfter(kStartTimeout), [&] {
        return service.run.generation != generation || service.run.connected || m_stopping;
    });
    status = service.run.generation == generation && service.run.connected ? ERROR_SUCCESS
                                                                           : ERROR_SERVICE_REQUEST_TIMEOUT;
    // The process is terminated only when the deadline passed and the same run is still in place.
    // A run that already ended needs nothing.
    if (!answered && service.run.generation == generation) {
        if (std::shared_ptr<ServiceProcess> process = service.run.process.lock()) {
            lock.unlock();
            process->Terminate(kTerminateGrace);
            process.reset(); // outside the lock: the last owner waits for the exit handler
            lock.lock();
        }
    }
    --service.openHandles;
    // The key is looked up again because RemoveIfUnused needs an iterator. If the service was
    // deleted during the wait and is now stopped and unpinned, it leaves the table here.
    RemoveIfUnused(m_services.find(KeyOf(service.config.name)));
    return status;
}

DWORD ServiceManager::LaunchProcess(Service& service, const std::vector<std::u16string>& arguments) {
    std::u16string programPath;
    std::vector<std::u16string> words;
    // The argument list given to Start is the words from the binary path, then the service name,
    // then the caller's arguments. For example, "\"C:\\s\\a.exe\" -v" for service Svc started with
    // {x} gives {"-v", "Svc", "x"}.
    SplitProgramPath(service.config.binaryPath, programPath, words);
    std::filesystem::path program;
    // With no resolver configured, every program counts as not found.
    DWORD status =
        m_setup.resolveProgram ? m_setup.resolveProgram(programPath, program) : ERROR_FILE_NOT_FOUND;
    if (status != ERROR_SUCCESS) {
        return status;
    }
    std::string token = NewToken();
    if (token.empty()) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    Runtime run;
    run.generation = m_nextGeneration++;
    run.token = token;
    // The service name comes first, and ConnectDispatcher hands this same list to the process.
    run.arguments.push_back(service.config.name);
    run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
    std::vector<std::string> argv;
    for (const std::u16string& word : words) {
        argv.push_back(platform::ToUtf8(word));
    }
    for (const std::u16string& word : run.arguments) {
        argv.push_back(platform::ToUtf8(word));
    }
    Environment environment = m_setup.environment;
    // The token travels in the environment so that the process can present it on every dispatcher
    // call.
    environment[platform::scmwire::kServiceTokenVariable] = token;

    std::u16string key = KeyOf(service.config.name);
    std::uint64_t generation = run.generation;
    std::unique_ptr<ServiceProcess> process;
    status = ServiceProcess::Start(
        program, argv, EnvironmentStrings(environment),
        [this, key, generation](pid_t pid, DWORD exitStatus) {
            OnProcessExit(key, generation, pid, exitStatus);
        },
        process);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    // m_processes holds the owning reference, and run.process only observes it. List and
    // StartLocked can reach the process without extending its life, and ReapEnded and StopAll
    // decide when it is released.
    std::shared_ptr<ServiceProcess> owned = std::move(process);
    run.process = owned;
    m_processes.push_back(owned);
    if (m_setup.processBook != nullptr) {
        m_setup.processBook->Track(owned->Pid(), platform::ToUtf8(service.config.name));
    }
    service.run = std::move(run);
    service.status = StatusOf(service.config.type, SERVICE_START_PENDING);
    // The service stays start-pending until the process reports a state through ReportStatus or
    // exits.
    service.status.dwWaitHint = 2000;
    return ERROR_SUCCESS;
}

void ServiceManager::OnProcessExit(const std::u16string& key, std::uint64_t generation, pid_t pid,
                                   DWORD exitStatus) {
    // Runs on the process's exit handler and takes the lock, so no caller may hold m_mutex while
    // it waits for that handler.
    std::lock_guard lock(m_mutex);
    if (m_setup.processBook != nullptr) {
        m_setup.processBook->Forget(pid);
    }
    auto it = m_services.find(key);
    // An exit from an older run, or from a service already erased, changes nothing but still wakes
    // the waiters below.
    if (it != m_services.end() && it->second.run.generation == generation) {
        Service& service = it->second;
        // If the process had already reported stopped, the exit codes it reported are kept.
        if (service.status.dwCurrentState != SERVICE_STOPPED) {
            // It ended without saying it stopped: the exit status tells how.
            service.status = StatusOf(service.config.type, SERVICE_STOPPED);
            service.status.dwWin32ExitCode = ERROR_PROCESS_ABORTED;
            service.status.dwServiceSpecificExitCode = exitStatus;
        }
        // Resetting the run makes the token unfindable and sets the generation to 0, which wakes
        // the waits in StartLocked, ControlProcess and NextControl.
        service.run = Runtime{};
        RemoveIfUnused(it);
    }
    m_changed.notify_all();
}

DWORD ServiceManager::ControlService(ScHandleId serviceHandle, DWORD control, SERVICE_STATUS& status) {
    DWORD required = 0;
    // Each control needs its own right. Codes 128–255 are user-defined and need
    // SERVICE_USER_DEFINED_CONTROL, and every other unlisted code is refused before any lock is
    // taken.
    switch (control) {
    case SERVICE_CONTROL_STOP:
        required = SERVICE_STOP;
        break;
    case SERVICE_CONTROL_PAUSE:
    case SERVICE_CONTROL_CONTINUE:
        required = SERVICE_PAUSE_CONTINUE;
        break;
    case SERVICE_CONTROL_INTERROGATE:
        required = SERVICE_INTERROGATE;
        break;
    default:
        if (control < 128 || control > 255) {
            return ERROR_INVALID_PARAMETER; // shutdown is the system's, and no other code exists
        }
        required = SERVICE_USER_DEFINED_CONTROL;
    }
    Lock lock(m_mutex);
    Handle* handle = nullptr;
    DWORD result = FindHandle(serviceHandle, false, required, handle);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    Service& service = m_services.at(handle->serviceKey);
    DWORD state = service.status.dwCurrentState;
    if (state == SERVICE_STOPPED) {
        return ERROR_SERVICE_NOT_ACTIVE;
    }
    // A pending start or stop cannot take a control, even interrogate.
    if (state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING) {
        return ERROR_SERVICE_CANNOT_ACCEPT_CTRL;
    }
    DWORD accepted = service.status.dwControlsAccepted;
    // At this point interrogate and user codes always pass. Stop needs SERVICE_ACCEPT_STOP, and
    // pause and continue need SERVICE_ACCEPT_PAUSE_CONTINUE.
    bool acceptable = control == SERVICE_CONTROL_INTERROGATE || control >= 128 ||
                      (control == SERVICE_CONTROL_STOP && (accepted & SERVICE_ACCEPT_STOP)) ||
                      (control != SERVICE_CONTROL_STOP && (accepted & SERVICE_ACCEPT_PAUSE_CONTINUE));
    if (!acceptable) {
        return ERROR_INVALID_SERVICE_CONTROL;
    }
    if (control == SERVICE_CONTROL_STOP) {
        // Stop is refused while any service that lists this one as a dependency is in a state
        // other than stopped, paused or pending included. Dependency names are compared by their
        // upper-case keys.
        for (const auto& [key, other] : m_services) {
            bool depends =
                std::any_of(other.config.dependencies.begin(), other.config.dependencies.end(),
                            [&](const std::u16string& d) { return KeyOf(d) == handle->serviceKey; });
            if (depends && other.status.dwCurrentState != SERVICE_STOPPED) {
                return ERROR_DEPENDENT_SERVICES_RUNNING;
            }
        }
    }
    // A generation of 0 means there is no process, so the service is a built-in without a program
    // and is handled in memory.
    result = service.run.generation == 0 ? ControlBuiltIn(service, control)
                                         : ControlProcess(lock, service, control);
    if (result == ERROR_SUCCESS) {
        status = service.status;
    }
    return result;
}

// Stop takes effect immediately and interrogate changes nothing. Pause, continue and user-defined
// codes are refused because no process exists to handle them.
DWORD ServiceManager::ControlBuiltIn(Service& service, DWORD control) {
    if (control == SERVICE_CONTROL_STOP) {
        service.status = StatusOf(service.config.type, SERVICE_STOPPED);
    } else if (control != SERVICE_CONTROL_INTERROGATE) {
        return ERROR_INVALID_SERVICE_CONTROL;
    }
    return ERROR_SUCCESS;
}

DWORD ServiceManager::ControlProcess(Lock& lock, Service& service, DWORD control) {
    // Uses three counters: pendingSequence is the control posted, deliveredSequence the one
    // NextControl handed out, and doneSequence the one the process acknowledged.
    std::uint64_t generation = service.run.generation;
    auto gone = [&] {
        return service.run.generation != generation || service.status.dwCurrentState == SERVICE_STOPPED ||
               m_stopping;
    };
    // A single deadline covers both waits, so the whole control takes at most kControlTimeout.
    auto deadline = platform::DeadlineAfter(kControlTimeout);
    // One control at a time reaches a service, as its handler runs on one thread.
    if (!m_changed.wait_until(lock, deadline, [&] {
            return gone() || service.run.pendingSequence == service.run.doneSequence;
        })) {
        return ERROR_SERVICE_REQUEST_TIMEOUT;
    }
    if (gone()) {
        return ERROR_SERVICE_NOT_ACTIVE;
    }
    // The counter is shared by all services. One service therefore sees increasing but not
    // consecutive sequence numbers, such as 6 and then 9.
    std::uint32_t sequence = m_nextSequence++;
    service.run.pendingControl = control;
    service.run.pendingSequence = sequence;
    m_changed.notify_all();
    // A process that ends or reports stopped in answer to the control also satisfies this wait and
    // returns success, which is how a stop usually finishes.
    if (!m_changed.wait_until(lock, deadline,
                              [&] { return gone() || service.run.doneSequence >= sequence; })) {
        return ERROR_SERVICE_REQUEST_TIMEOUT;
    }
    return ERROR_SUCCESS;
}

DWORD ServiceManager::QueryServiceStatus(ScHandleId serviceHandle, SERVICE_STATUS& status) {
    std::lock_guard lock(m_mutex);
    Handle* handle = nullptr;
    DWORD result = FindHandle(serviceHandle, false, SERVICE_QUERY_STATUS, handle);
    if (result == ERROR_SUCCESS) {
        // The status is a copy of the manager's record, including any exit codes from the last
        // run.
        status = m_services.at(handle->serviceKey).status;
    }
    return result;
}

DWORD ServiceManager::DeleteService(ScHandleId serviceHandle) {
    std::lock_guard lock(m_mutex);
    Handle* handle = nullptr;
    // Deletion needs the DELETE right. The entry only becomes marked here: the caller's own handle
    // pins it, so it leaves the table at the last close once it is stopped.
    DWORD result = FindHandle(serviceHandle, false, DELETE, handle);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    Service& service = m_services.at(handle->serviceKey);
    if (service.config.markedForDelete) {
        return ERROR_SERVICE_MARKED_FOR_DELETE;
    }
    service.config.markedForDelete = true;
    if (service.config.builtIn) {
        // A built-in is recorded as removed so that the next start skips its profile definition.
        m_removedBuiltIns.push_back(service.config.name);
    }
    result = Save();
    if (result != ERROR_SUCCESS) {
        // A failed save rolls back both changes, leaving memory in line with the file on disk.
        service.config.markedForDelete = false;
        if (service.config.builtIn) {
            m_removedBuiltIns.pop_back();
        }
    }
    return result;
}

DWORD ServiceManager::CloseHandle(ScHandleId id) {
    std::lock_guard lock(m_mutex);
    auto it = m_handles.find(id);
    if (it == m_handles.end()) {
        return ERROR_INVALID_HANDLE;
    }
    // The handle is moved out before it is erased, so its service key stays usable after the
    // erase.
    Handle handle = std::move(it->second);
    m_handles.erase(it);
    // Closing a manager handle affects nothing else. Closing a service handle lowers the pin
    // count, which may let a deleted, stopped service leave the table.
    if (!handle.manager) {
        auto service = m_services.find(handle.serviceKey);
        --service->second.openHandles;
        RemoveIfUnused(service);
    }
    return ERROR_SUCCESS;
}

void ServiceManager::RemoveIfUnused(ServiceMap::iterator it) {
    const Service& service = it->second;
    // All three conditions must hold. The file is then rewritten without the entry, and the result
    // of that save is ignored here.
    if (service.config.markedForDelete && service.openHandles == 0 &&
        service.status.dwCurrentState == SERVICE_STOPPED) {
        m_services.erase(it);
        Save();
    }
}

DWORD ServiceManager::ConnectDispatcher(std::string_view token, std::u16string& serviceName,
                                        std::vector<std::u16string>& arguments) {
    std::lock_guard lock(m_mutex);
    Service* service = FindByToken(token);
    // A run connects only once, so a second connection with the same token is refused.
    if (service == nullptr || service->run.connected) {
        return ERROR_FAILED_SERVICE_CONTROLLER_CONNECT;
    }
    service->run.connected = true;
    serviceName = service->config.name;
    arguments = service->run.arguments;
    // Wakes StartLocked, whose wait ends when `connected` is set.
    m_changed.notify_all();
    return ERROR_SUCCESS;
}

DWORD ServiceManager::NextControl(std::string_view token, std::uint32_t doneSequence, DWORD waitMs,
                                  DWORD& control, std::uint32_t& sequence) {
    control = 0;
    sequence = 0;
    Lock lock(m_mutex);
    Service* service = FindByToken(token);
    if (service == nullptr || !service->run.connected) {
        return ERROR_INVALID_HANDLE;
    }
    // A doneSequence of 0 acknowledges nothing. Only the sequence last delivered is accepted, so a
    // stale or invented number cannot complete a control.
    if (doneSequence != 0 && doneSequence == service->run.deliveredSequence) {
        service->run.doneSequence = doneSequence;
        m_changed.notify_all();
    }
    std::uint64_t generation = service->run.generation;
    auto pending = [&] { return service->run.pendingSequence > service->run.deliveredSequence; };
    // The service stays while its process runs: a handle-less deleted service goes only once
    // stopped, and a stopped one is never waited on here.
    m_changed.wait_until(lock, platform::DeadlineAfter(std::min(waitMs, kControlPollLimit)), [&] {
        // Comparing the FindByToken result with the earlier pointer notices an entry that was
        // replaced or no longer matches the token.
        return m_stopping || FindByToken(token) != service || service->run.generation != generation ||
               pending() || service->status.dwCurrentState == SERVICE_STOPPED;
    });
    if (FindByToken(token) != service || service->run.generation != generation) {
        return ERROR_INVALID_HANDLE;
    }
    // When the wait ended with nothing pending, because of a timeout, a stop or shutdown, the call
    // succeeds with control and sequence both 0.
    if (pending()) {
        service->run.deliveredSequence = service->run.pendingSequence;
        control = service->run.pendingControl;
        sequence = service->run.pendingSequence;
    }
    return ERROR_SUCCESS;
}

DWORD ServiceManager::ReportStatus(std::string_view token, const SERVICE_STATUS& status) {
    // States outside SERVICE_STOPPED through SERVICE_PAUSED are rejected before any lock is taken.
    if (status.dwCurrentState < SERVICE_STOPPED || status.dwCurrentState > SERVICE_PAUSED) {
        return ERROR_INVALID_DATA;
    }
    std::lock_guard lock(m_mutex);
    Service* service = FindByToken(token);
    if (service == nullptr || !service->run.connected) {
        return ERROR_INVALID_HANDLE;
    }
    DWORD type = service->config.type;
    // The process's status is taken whole, except the type, which always stays the configured one.
    service->status = status;
    service->status.dwServiceType = type;
    // A stopped service accepts no controls, and clearing its checkpoint and hint keeps a stale
    // progress report from showing. A deleted, unpinned service may leave the table here.
    if (status.dwCurrentState == SERVICE_STOPPED) {
        service->status.dwCheckPoint = 0;
        service->status.dwWaitHint = 0;
        service->status.dwControlsAccepted = 0;
        RemoveIfUnused(m_services.find(KeyOf(service->config.name)));
    }
    m_changed.notify_all();
    return ERROR_SUCCESS;
}

std::vector<ServiceSummary> ServiceManager::List() const {
    std::lock_guard lock(m_mutex);
    std::vector<ServiceSummary> list;
    for (const auto& [key, service] : m_services) {
        ServiceSummary summary;
        summary.name = service.config.name;
        summary.displayName = service.config.displayName;
        summary.status = service.status;
        summary.builtIn = service.config.builtIn;
        summary.markedForDelete = service.config.markedForDelete;
        std::shared_ptr<ServiceProcess> process = service.run.process.lock();
        // A process that has ended but not yet been reaped shows pid 0, as does a service with no
        // process.
        summary.pid = process && !process->Ended() ? process->Pid() : 0;
        list.push_back(std::move(summary));
    }
    return list;
}

void ServiceManager::ReapEnded() {
    std::vector<std::shared_ptr<ServiceProcess>> ended;
    {
        std::lock_guard lock(m_mutex);
        // stable_partition keeps live processes in their order at the front, and the ended ones
        // are moved out under the lock.
        auto split =
            std::stable_partition(m_processes.begin(), m_processes.end(),
                                  [](const std::shared_ptr<ServiceProcess>& p) { return !p->Ended(); });
        ended.assign(std::make_move_iterator(split), std::make_move_iterator(m_processes.end()));
        // `ended` is destroyed only at the end of the function, after the lock is released.
        // Dropping the last owner may wait for the exit handler, which takes m_mutex.
        m_processes.erase(split, m_processes.end());
    }
}

void ServiceManager::StopAll() {
    std::vector<std::shared_ptr<ServiceProcess>> processes;
    {
        std::lock_guard lock(m_mutex);
        // m_stopping wakes every waiter, and StartLocked refuses new starts until it is cleared.
        m_stopping = true;
        processes.swap(m_processes);
        m_changed.notify_all();
    }
    for (const std::shared_ptr<ServiceProcess>& process : processes) {
        // Termination happens outside the lock because each exit handler needs m_mutex.
        process->Terminate(kTerminateGrace);
    }
    processes.clear(); // waits for the exit handlers, which mark the services stopped
    std::lock_guard lock(m_mutex);
    // The flag is cleared so that the manager accepts starts again. The node's shutdown step and
    // the destructor both call this, so the second call finds no processes left.
    m_stopping = false;
}

} // namespace ntsim::node
