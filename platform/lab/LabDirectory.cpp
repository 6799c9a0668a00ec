/*
 * Finds the lab's network, the computer this process belongs to and the address of a computer by
 * name. Network loads network.toml from the lab folder once per folder, keeping the result or the
 * load error in a process-wide cache under one mutex. NetworkProblem, OwnComputer and FindComputer
 * all go through Network.
 */
#include "platform/lab/LabDirectory.h"

#include "platform/lab/LabEnvironment.h"
#include "platform/lab/LabFileError.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/Utf16.h"
#include "platform/win32/WinError.h"

#include <mutex>

namespace platform::lab {
namespace {

struct Cache {
    std::mutex mutex;
    bool read = false;  // the network of `folder` has been read (or found unreadable)
    std::string folder; // the VTARN_LAB the network was read for
    std::shared_ptr<const LabNetwork> network;
    std::string problem; // why the network of `folder` could not be read
};

Cache& TheCache() {
    static Cache* cache = new Cache; // never destroyed: safe to use from threads at exit
    return *cache;
}

std::u16string_view StripBackslashes(std::u16string_view name) {
    while (name.starts_with(u"\\")) {
        name.remove_prefix(1);
    }
    return name;
}

} // namespace

std::shared_ptr<const LabNetwork> Network() {
    std::optional<std::filesystem::path> folder = LabFolder();
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    // No lab folder keys as the empty string, so a process without a lab caches a null network
    // too.
    std::string key = folder ? folder->string() : std::string();
    if (cache.read && key == cache.folder) {
        return cache.network;
    }
    // A failed load is cached as well and not retried until the folder changes; the old network is
    // dropped first, so a failure leaves none.
    cache.read = true;
    cache.folder = key;
    cache.network.reset();
    cache.problem.clear();
    if (!folder) {
        return nullptr;
    }
    try {
        cache.network = std::make_shared<const LabNetwork>(LoadLabNetwork(*folder / "network.toml"));
    } catch (const LabFileError& error) {
        cache.problem = error.what();
    }
    return cache.network;
}

std::string NetworkProblem() {
    // Brings the cache up to date for the current folder before the problem is read under a second
    // lock.
    static_cast<void>(Network());
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    return cache.problem;
}

std::u16string OwnComputer() {
    if (std::optional<std::string> computer = EnvironmentValue(kComputerVariable)) {
        return ToUtf16(*computer);
    }
    std::shared_ptr<const LabNetwork> network = Network();
    return network ? ToUtf16(network->workstation.computer) : std::u16string();
}

DWORD FindComputer(std::u16string_view name, ComputerAddress& out) {
    std::shared_ptr<const LabNetwork> network = Network();
    if (!network) {
        return ERROR_BAD_NETPATH;
    }
    std::u16string own = OwnComputer();
    // Leading backslashes are dropped, so "\\SERVER" and "SERVER" name the same computer; an empty
    // name or "." means this process's own.
    std::u16string_view wanted = StripBackslashes(name);
    if (wanted.empty() || wanted == u".") {
        wanted = own;
    }
    std::optional<std::string> narrow = Utf16ToUtf8(wanted);
    const ComputerDef* computer = narrow ? network->FindComputer(*narrow) : nullptr;
    if (computer == nullptr) {
        return ERROR_BAD_NETPATH;
    }
    out.name = ToUtf16(computer->name);
    out.host = computer->host;
    out.port = computer->port;
    // Whether the computer is local is decided by name, ignoring case, not by host or port.
    out.local = EqualsIgnoreCase(out.name, own);
    return ERROR_SUCCESS;
}

} // namespace platform::lab
