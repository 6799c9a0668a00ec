#pragma once
// The network resources under a parent (or at the top of the network), enumerated at
// construction and filtered by a mode. An entry the mode does not accept but that is a container
// is enumerated in its place with the same mode, and the level that held it ends there: opening
// a provider whose browse list nests its domains in another container still lists them.
#include "console/window/browse/NetResourceEntry.h"

#include <vector>

namespace console::window {

enum class NetResourceMode {
    Any = 0,     // every entry; only at the top of the network
    Domains = 1, // children of a provider or of another container
    Servers = 2, // children of a domain
    Shares = 3,  // children of a server
};

class NetResourceList {
public:
    // `parent` null: the top of the network.
    NetResourceList(NetResourceEntry* parent, NetResourceMode mode);

    // False when the enumeration could not be opened.
    bool Completed() const { return m_completed; }
    const std::vector<NetResourceEntry>& Entries() const { return m_entries; }

private:
    void Enumerate(NETRESOURCEW* parent);
    bool Accepts(const NETRESOURCEW& resource) const;

    NetResourceMode m_mode;
    std::vector<NetResourceEntry> m_entries;
    bool m_completed = false;
};

} // namespace console::window
