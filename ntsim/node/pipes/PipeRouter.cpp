/*
 * Keeps the named-pipe instances served on one computer and answers requests to open them.
 * Register adds an instance under a random nonzero id, and Unregister removes it by that id.
 * Register, Open and List first drop instances whose process has ended, all while holding m_mutex.
 * Open checks that the name is served, then checks the null-session list for anonymous callers,
 * and hands back a port and ticket for each live instance. ReadNullSessionPipes turns the
 * registry's list into the form that the constructor's callback returns.
 */
#include "ntsim/node/pipes/PipeRouter.h"

#include "ntsim/node/registry/RegistryStore.h"
#include "platform/pipes/Pipe.h"
#include "platform/pipes/PipeName.h"
#include "platform/registry/Registry.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/Utf16.h"
#include "platform/win32/WinError.h"

#include <algorithm>

namespace ntsim::node {
namespace {

constexpr std::u16string_view kServerParameters =
    u"SYSTEM\\CurrentControlSet\\Services\\LanmanServer\\Parameters";

bool SameName(std::u16string_view a, std::u16string_view b) {
    return platform::EqualsIgnoreCase(a, b);
}

} // namespace

std::vector<std::u16string> ReadNullSessionPipes(const RegistryStore& registry) {
    RegistryValue value;
    std::vector<std::u16string> names;
    if (registry.QueryValue(kServerParameters, u"NullSessionPipes", value) != ERROR_SUCCESS ||
        value.type != REG_MULTI_SZ) {
        return names;
    }
    std::u16string current;
    // Reads the bytes as UTF-16LE code units, low byte first, and ignores an odd trailing byte.
    // For "AB\0C\0\0" it yields "AB" and "C", then stops at the empty string.
    for (std::size_t i = 0; i + 1 < value.data.size(); i += 2) {
        char16_t c = static_cast<char16_t>(value.data[i] | (value.data[i + 1] << 8));
        if (c != u'\0') {
            current.push_back(c);
        } else if (!current.empty()) {
            names.push_back(std::move(current));
            current.clear();
        } else {
            break; // the closing empty string
        }
    }
    // Keeps a last name whose terminating null is absent.
    if (!current.empty()) {
        names.push_back(std::move(current));
    }
    return names;
}

PipeRouter::PipeRouter(std::function<std::vector<std::u16string>()> nullSessionPipes)
    : m_nullSessionPipes(std::move(nullSessionPipes)) {}

void PipeRouter::DropEnded() {
    // An instance stays listed until its process stops running or it is unregistered.
    std::erase_if(m_instances, [](const auto& entry) { return !IsRunning(entry.second.process); });
}

DWORD PipeRouter::Register(const Caller& caller, const platform::PipeRegistration& registration,
                           std::uint64_t& id) {
    id = 0;
    if (caller.kind != Caller::Kind::System) {
        return ERROR_ACCESS_DENIED;
    }
    if (registration.name.empty() || registration.name.size() > platform::kMaxPipeName ||
        registration.maxInstances == 0 || registration.maxInstances > PIPE_UNLIMITED_INSTANCES ||
        registration.port == 0 || registration.pid <= 0) {
        return ERROR_INVALID_PARAMETER;
    }
    // The process record is stored with the instance so that DropEnded can tell when the process
    // ends. A pid that DescribeProcess cannot describe is rejected.
    std::optional<ProcessRecord> process = DescribeProcess(registration.pid, "pipe server");
    if (!process) {
        return ERROR_INVALID_PARAMETER;
    }
    std::lock_guard lock(m_mutex);
    // Ended instances are dropped first, so they neither count toward the limit nor conflict with
    // a different maximum.
    DropEnded();
    std::size_t instances = 0;
    // All instances of one name must agree on maxInstances. With a maximum of 2 and two live
    // instances, a third Register counts 2 and returns ERROR_PIPE_BUSY; PIPE_UNLIMITED_INSTANCES
    // skips the limit.
    for (const auto& [key, instance] : m_instances) {
        if (SameName(instance.registration.name, registration.name)) {
            if (instance.registration.maxInstances != registration.maxInstances) {
                return ERROR_ACCESS_DENIED;
            }
            ++instances;
        }
    }
    if (registration.maxInstances != PIPE_UNLIMITED_INSTANCES && instances >= registration.maxInstances) {
        return ERROR_PIPE_BUSY;
    }
    // Draws random ids until one is nonzero and unused, since 0 is what id holds on failure.
    do {
        if (!platform::logon::RandomBytes(reinterpret_cast<std::uint8_t*>(&id), sizeof id)) {
            return ERROR_NOT_ENOUGH_MEMORY;
        }
    } while (id == 0 || m_instances.count(id) != 0);
    m_instances[id] = Instance{registration, *process};
    return ERROR_SUCCESS;
}

DWORD PipeRouter::Unregister(const Caller& caller, std::uint64_t id) {
    if (caller.kind != Caller::Kind::System) {
        return ERROR_ACCESS_DENIED;
    }
    std::lock_guard lock(m_mutex);
    return m_instances.erase(id) == 1 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

DWORD PipeRouter::Open(const Caller& caller, std::u16string_view name,
                       std::vector<platform::PipeOffer>& offers) {
    // Emptied first, so offers from an earlier call never mix in.
    offers.clear();
    if (name.empty() || name.size() > platform::kMaxPipeName) {
        return ERROR_INVALID_NAME;
    }
    platform::PipeOpener opener;
    // The opener's account goes into each ticket; an anonymous caller leaves it
    // default-constructed.
    if (caller.kind == Caller::Kind::Account) {
        opener.account = platform::ToUtf16(caller.account);
    } else if (caller.kind == Caller::Kind::System) {
        opener.account = std::u16string(platform::logon::kSystemAccount);
    }
    std::lock_guard lock(m_mutex);
    DropEnded();
    bool served = false;
    // A name with no live instance gives ERROR_FILE_NOT_FOUND to every caller, before the
    // null-session check.
    for (const auto& [id, instance] : m_instances) {
        served = served || SameName(instance.registration.name, name);
    }
    if (!served) {
        return ERROR_FILE_NOT_FOUND;
    }
    if (caller.kind == Caller::Kind::Anonymous) {
        std::vector<std::u16string> open =
            m_nullSessionPipes ? m_nullSessionPipes() : std::vector<std::u16string>{};
        if (std::none_of(open.begin(), open.end(),
                         [&](const std::u16string& n) { return SameName(n, name); })) {
            return ERROR_ACCESS_DENIED;
        }
    }
    // Builds one offer per live instance of the name, each ticket made from that instance's
    // secret, its id and the opener.
    for (const auto& [id, instance] : m_instances) {
        if (SameName(instance.registration.name, name)) {
            platform::PipeOffer offer;
            offer.port = instance.registration.port;
            offer.ticket = platform::MakePipeTicket(instance.registration.secret, id, opener);
            if (offer.ticket.empty()) {
                return ERROR_NOT_ENOUGH_MEMORY;
            }
            offers.push_back(std::move(offer));
        }
    }
    return ERROR_SUCCESS;
}

std::vector<PipeSummary> PipeRouter::List() {
    std::lock_guard lock(m_mutex);
    DropEnded();
    std::vector<PipeSummary> list;
    for (const auto& [id, instance] : m_instances) {
        // One entry per instance, so a name served three times appears three times.
        list.push_back({instance.registration.name, instance.registration.port, instance.registration.pid});
    }
    return list;
}

} // namespace ntsim::node
