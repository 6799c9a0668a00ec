#include "console/run/PublishAddressTable.h"

#include <algorithm>

namespace console::run {

void PublishAddressTable(const AdapterTable& parsed, NodeAddressTable& table) {
    const DWORD count = std::min<DWORD>(parsed.count, kMaxAdapters);
    for (DWORD i = 0; i < count; ++i) {
        const AdapterRecord& adapter = parsed.adapters[i];
        NodeAddressEntry& entry = table.entries[i];
        entry = NodeAddressEntry{};
        entry.addressCount = std::min<DWORD>(adapter.addressCount, kMaxAddresses);
        for (DWORD k = 0; k < entry.addressCount; ++k) {
            entry.addresses[k] = adapter.addresses[k];
            entry.masks[k] = adapter.masks[k];
            // A text that filled its field keeps its terminator.
            entry.addresses[k].back() = 0;
            entry.masks[k].back() = 0;
        }
    }
    table.adapterCount = count;
}

} // namespace console::run
