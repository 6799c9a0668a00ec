#include "console/window/browse/NetResourceList.h"

#include "platform/win32/WinError.h"

namespace console::window {
namespace {

// The buffer each call fills: 16 KiB, grown for a record that does not fit (a long comment) up
// to a limit no sane browse list reaches.
constexpr std::size_t kBufferBytes = 16384;
constexpr std::size_t kLargestBufferBytes = 1024 * 1024;

} // namespace

NetResourceList::NetResourceList(NetResourceEntry* parent, NetResourceMode mode) : m_mode(mode) {
    if (parent == nullptr) {
        Enumerate(nullptr);
        return;
    }
    NETRESOURCEW record = parent->Record();
    Enumerate(&record);
}

bool NetResourceList::Accepts(const NETRESOURCEW& resource) const {
    switch (m_mode) {
    case NetResourceMode::Any:
        return true;
    case NetResourceMode::Domains:
        return resource.dwDisplayType == RESOURCEDISPLAYTYPE_DOMAIN;
    case NetResourceMode::Servers:
        return resource.dwDisplayType == RESOURCEDISPLAYTYPE_SERVER;
    case NetResourceMode::Shares:
        return resource.dwDisplayType == RESOURCEDISPLAYTYPE_SHARE;
    }
    return false;
}

void NetResourceList::Enumerate(NETRESOURCEW* parent) {
    platform::UniqueEnumHandle enumeration;
    if (WNetOpenEnumW(RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, parent, enumeration.Receive()) != NO_ERROR) {
        return;
    }
    std::vector<NETRESOURCEW> buffer(kBufferBytes / sizeof(NETRESOURCEW));
    for (;;) {
        DWORD count = 0xFFFFFFFF;
        const DWORD capacity = static_cast<DWORD>(buffer.size() * sizeof(NETRESOURCEW));
        DWORD size = capacity;
        const DWORD status = WNetEnumResourceW(enumeration.Get(), &count, buffer.data(), &size);
        if (status == ERROR_MORE_DATA && size > capacity && size <= kLargestBufferBytes) {
            buffer.resize(size / sizeof(NETRESOURCEW) + 1);
            continue;
        }
        if (status != NO_ERROR) {
            break; // the end of the list, or a failure that ends it with what was gathered
        }
        for (DWORD i = 0; i < count && i < buffer.size(); ++i) {
            const NETRESOURCEW& resource = buffer[i];
            if (Accepts(resource)) {
                m_entries.push_back(NetResourceEntry::Copy(resource));
            } else if ((resource.dwUsage & RESOURCEUSAGE_CONTAINER) != 0) {
                Enumerate(&buffer[i]);
                return;
            }
        }
    }
    m_completed = true;
}

} // namespace console::window
