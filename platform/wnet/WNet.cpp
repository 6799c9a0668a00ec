/*
 * Answers the WNet enumeration calls from the lab's network directory. WNetOpenEnumW builds a
 * snapshot vector of records (providers, the domains of a provider, or the servers of a domain)
 * and files it under a new handle in a process-wide object table. WNetEnumResourceW finds the
 * snapshot and locks it. It then packs records from its `next` position into the caller's buffer:
 * NETRESOURCEW structures from the front, their texts from the back. WNetCloseEnum removes the
 * handle. Every call ends through Done, so the last error always equals the returned status,
 * NO_ERROR included.
 */
#include "platform/wnet/WNet.h"

#include "platform/files/internal/ObjectTable.h"
#include "platform/lab/LabDirectory.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/Utf16.h"
#include "platform/win32/LastError.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

namespace lab = platform::lab;

// One record of an enumeration's snapshot, its texts owned until they are copied out.
struct ResourceRecord {
    DWORD displayType = RESOURCEDISPLAYTYPE_GENERIC;
    std::u16string remoteName;
    std::u16string comment;
    std::u16string provider;
};

// `next` indexes the first record not yet handed out; the mutex makes WNetEnumResourceW calls on
// one handle take turns.
struct Enumeration {
    std::mutex mutex;
    std::vector<ResourceRecord> records;
    std::size_t next = 0;
};

platform::ObjectTable<Enumeration>& Enumerations() {
    // The table is created once on first use and never destroyed.
    static auto* enumerations = new platform::ObjectTable<Enumeration>;
    return *enumerations;
}

// Ends a WNet call: the status is both the result and the last error.
DWORD Done(DWORD status) {
    // A failure returns its own status; success returns NO_ERROR. Both cases set it as the last
    // error.
    return platform::Finish<DWORD>(status, NO_ERROR, status);
}

std::u16string Text(LPCWSTR text) {
    return text == nullptr ? std::u16string() : std::u16string(text);
}

// The lab's UTF-8 name is widened before being compared with `name`, ignoring case.
bool SameName(const std::string& labName, std::u16string_view name) {
    return platform::EqualsIgnoreCase(platform::ToUtf16(labName), name);
}

void ListProviders(const lab::LabNetwork& network, std::vector<ResourceRecord>& out) {
    for (const lab::ProviderDef& provider : network.providers) {
        const std::u16string name = platform::ToUtf16(provider.name);
        // A provider's remote name and provider are both its own name. Its comment is empty, so
        // the packed record's lpComment is null.
        out.push_back({RESOURCEDISPLAYTYPE_NETWORK, name, u"", name});
    }
}

void ListDomains(const lab::LabNetwork& network, const std::string& provider,
                 std::vector<ResourceRecord>& out) {
    for (const lab::DomainDef& domain : network.domains) {
        if (platform::EqualsIgnoreCase(domain.provider, provider)) {
            out.push_back({RESOURCEDISPLAYTYPE_DOMAIN, platform::ToUtf16(domain.name),
                           platform::ToUtf16(domain.comment), platform::ToUtf16(domain.provider)});
        }
    }
}

// Every computer listed under the domain, whether its ntnode runs or not.
void ListServers(const lab::LabNetwork& network, const lab::DomainDef& domain,
                 std::vector<ResourceRecord>& out) {
    for (const lab::ComputerDef& computer : network.computers) {
        if (platform::EqualsIgnoreCase(computer.domain, domain.name)) {
            // A computer "ALPHA" is listed as "\\ALPHA", and its provider is taken from the
            // domain.
            out.push_back({RESOURCEDISPLAYTYPE_SERVER, u"\\\\" + platform::ToUtf16(computer.name),
                           platform::ToUtf16(computer.comment), platform::ToUtf16(domain.provider)});
        }
    }
}

// The children of `parent` (null: the top of the network) as the name directory lists them.
DWORD ListChildren(const lab::LabNetwork& network, const NETRESOURCEW* parent,
                   std::vector<ResourceRecord>& out) {
    if (parent == nullptr) {
        ListProviders(network, out);
        return NO_ERROR;
    }
    if ((parent->dwUsage & RESOURCEUSAGE_CONTAINER) == 0) {
        return ERROR_NOT_CONTAINER;
    }
    const std::u16string remoteName = Text(parent->lpRemoteName);
    const std::u16string provider = Text(parent->lpProvider);
    // A name starting with "\\" always means a server. A known server has no children to browse
    // (ERROR_NOT_SUPPORTED); an unknown one gives ERROR_BAD_NETPATH.
    if (remoteName.starts_with(u"\\\\")) {
        const bool known = network.FindComputer(platform::ToUtf8(remoteName.substr(2))) != nullptr;
        return known ? ERROR_NOT_SUPPORTED : ERROR_BAD_NETPATH;
    }
    for (const lab::DomainDef& domain : network.domains) {
        // Domains are tried before providers, in directory order. An empty lpProvider accepts a
        // domain of any provider, and the first domain with the name wins.
        if (SameName(domain.name, remoteName) && (provider.empty() || SameName(domain.provider, provider))) {
            ListServers(network, domain, out);
            return NO_ERROR;
        }
    }
    // If no domain matched, the remote name is taken as a provider name, or lpProvider when the
    // remote name is empty. So {remote "", provider "X"} lists X's domains.
    const std::u16string& providerName = remoteName.empty() ? provider : remoteName;
    for (const lab::ProviderDef& known : network.providers) {
        if (SameName(known.name, providerName)) {
            ListDomains(network, known.name, out);
            return NO_ERROR;
        }
    }
    return ERROR_BAD_NETPATH;
}

std::size_t TextBytes(const std::u16string& text) {
    // An empty text takes no space and its pointer stays null. "abc" takes (3 + 1) * 2 = 8 bytes.
    return text.empty() ? 0 : (text.size() + 1) * sizeof(WCHAR);
}

std::size_t RecordBytes(const ResourceRecord& record) {
    return sizeof(NETRESOURCEW) + TextBytes(record.remoteName) + TextBytes(record.comment) +
           TextBytes(record.provider);
}

// Places `text` (with its NUL) just below `tail` and moves `tail` down; null for an empty text.
LPWSTR PlaceText(BYTE* buffer, std::size_t& tail, const std::u16string& text) {
    if (text.empty()) {
        return nullptr;
    }
    // Texts grow downward from the buffer's end, while records grow upward from its start.
    tail -= TextBytes(text);
    std::memcpy(buffer + tail, text.c_str(), TextBytes(text));
    return reinterpret_cast<LPWSTR>(buffer + tail);
}

} // namespace

DWORD WNetOpenEnumW(DWORD dwScope, DWORD dwType, DWORD dwUsage, LPNETRESOURCEW lpNetResource,
                    LPHANDLE lphEnum) {
    const bool knownScope =
        dwScope == RESOURCE_CONNECTED || dwScope == RESOURCE_GLOBALNET || dwScope == RESOURCE_REMEMBERED;
    // Cleared before validation, so every failure leaves the caller's handle null.
    if (lphEnum != nullptr) {
        *lphEnum = nullptr;
    }
    // Rejects an unknown scope, a type above RESOURCETYPE_PRINT, or usage bits other than
    // CONNECTABLE and CONTAINER.
    if (lphEnum == nullptr || !knownScope || dwType > RESOURCETYPE_PRINT ||
        (dwUsage & ~(RESOURCEUSAGE_CONNECTABLE | RESOURCEUSAGE_CONTAINER)) != 0) {
        return Done(ERROR_INVALID_PARAMETER);
    }
    auto enumeration = std::make_shared<Enumeration>();
    // Only RESOURCE_GLOBALNET reads the directory. The other scopes keep an empty snapshot, so
    // their first WNetEnumResourceW call returns ERROR_NO_MORE_ITEMS.
    if (dwScope == RESOURCE_GLOBALNET) {
        const std::shared_ptr<const lab::LabNetwork> network = lab::Network();
        if (!network) {
            return Done(ERROR_NO_NETWORK);
        }
        std::vector<ResourceRecord> children;
        if (const DWORD status = ListChildren(*network, lpNetResource, children); status != NO_ERROR) {
            return Done(status);
        }
        // Every record the neighbourhood lists is a container, which no type excludes.
        if (dwUsage == 0 || (dwUsage & RESOURCEUSAGE_CONTAINER) != 0) {
            enumeration->records = std::move(children);
        }
    }
    *lphEnum = Enumerations().Insert(std::move(enumeration));
    return Done(NO_ERROR);
}

DWORD WNetEnumResourceW(HANDLE hEnum, LPDWORD lpcCount, LPVOID lpBuffer, LPDWORD lpBufferSize) {
    const std::shared_ptr<Enumeration> enumeration = Enumerations().Find(hEnum);
    if (!enumeration) {
        return Done(ERROR_INVALID_HANDLE);
    }
    // A count of 0, a null buffer with a nonzero size, or a buffer not aligned for NETRESOURCEW is
    // rejected before the lock is taken.
    if (lpcCount == nullptr || *lpcCount == 0 || lpBufferSize == nullptr ||
        (lpBuffer == nullptr && *lpBufferSize != 0) ||
        reinterpret_cast<std::uintptr_t>(lpBuffer) % alignof(NETRESOURCEW) != 0) {
        return Done(ERROR_INVALID_PARAMETER);
    }
    std::lock_guard lock(enumeration->mutex);
    // Once the snapshot is exhausted, every further call reports a count of 0 and
    // ERROR_NO_MORE_ITEMS.
    if (enumeration->next == enumeration->records.size()) {
        *lpcCount = 0;
        return Done(ERROR_NO_MORE_ITEMS);
    }
    auto* buffer = static_cast<BYTE*>(lpBuffer);
    const std::size_t capacity = *lpBufferSize;
    std::size_t head = 0;                // end of the records written
    // Rounds down to an even offset so texts start on a WCHAR boundary: a capacity of 101 gives a
    // tail of 100.
    std::size_t tail = capacity & ~1ULL; // start of the texts written, kept even for WCHARs
    DWORD copied = 0;
    while (copied < *lpcCount && enumeration->next < enumeration->records.size()) {
        const ResourceRecord& record = enumeration->records[enumeration->next];
        const std::size_t needed = RecordBytes(record);
        // A record fits only if the gap between records and texts holds its structure and all its
        // texts. On a 64-bit build, a provider "X" needs 48 + 4 + 0 + 4 = 56 bytes.
        if (tail < head || tail - head < needed) {
            break;
        }
        // Every record is reported with GLOBALNET scope, type ANY, CONTAINER usage and no local
        // name.
        NETRESOURCEW out{RESOURCE_GLOBALNET,
                         RESOURCETYPE_ANY,
                         record.displayType,
                         RESOURCEUSAGE_CONTAINER,
                         nullptr,
                         nullptr,
                         nullptr,
                         nullptr};
        out.lpRemoteName = PlaceText(buffer, tail, record.remoteName);
        out.lpComment = PlaceText(buffer, tail, record.comment);
        out.lpProvider = PlaceText(buffer, tail, record.provider);
        std::memcpy(buffer + head, &out, sizeof out);
        head += sizeof out;
        ++copied;
        // `next` moves only after a record is written, so a record that did not fit is the first
        // one offered on the next call.
        ++enumeration->next;
    }
    // No record fit, and `next` is unchanged. The size reported is one byte more than the record
    // needs, to cover an odd capacity being rounded down: 56 becomes 57, whose tail of 56 fits.
    if (copied == 0) {
        *lpBufferSize = static_cast<DWORD>(RecordBytes(enumeration->records[enumeration->next]) + 1);
        return Done(ERROR_MORE_DATA);
    }
    *lpcCount = copied;
    return Done(NO_ERROR);
}

DWORD WNetCloseEnum(HANDLE hEnum) {
    // Remove reports false for a handle it does not hold, which gives ERROR_INVALID_HANDLE.
    return Done(Enumerations().Remove(hEnum) ? NO_ERROR : ERROR_INVALID_HANDLE);
}
