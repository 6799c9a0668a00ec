#pragma once
// A node's network adapters as the network step parses them from the node's TCP/IP
// configuration, and the addresses a node publishes for the other node's ping step.
#include "platform/win32/WinTypes.h"

#include <array>
#include <cstddef>

namespace console::run {

inline constexpr std::size_t kMaxAdapters = 12;
inline constexpr std::size_t kMaxAddresses = 256;
inline constexpr std::size_t kAddressChars = 16; // 15 characters and the terminator

using AddressText = std::array<WCHAR, kAddressChars>;

struct AdapterRecord {
    std::array<WCHAR, 64> description{};
    std::array<AddressText, kMaxAddresses> addresses{};
    std::array<AddressText, kMaxAddresses> masks{};
    DWORD addressCount = 0;
    bool hasGateway = false;
    bool hasWins = false;
    bool dhcpEnabled = false;
};

// The adapters a worker parsed for one node, and how many of them are valid.
struct AdapterTable {
    std::array<AdapterRecord, kMaxAdapters> adapters{};
    DWORD count = 0;
};

struct NodeAddressEntry {
    std::array<AddressText, kMaxAddresses> addresses{};
    std::array<AddressText, kMaxAddresses> masks{};
    DWORD addressCount = 0;
};

struct NodeAddressTable {
    std::array<NodeAddressEntry, kMaxAdapters> entries{};
    DWORD adapterCount = 0;
};

} // namespace console::run
