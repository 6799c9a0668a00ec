/*
 * Clears the table, then appends each parsed adapter's addresses in parse order, so an adapter
 * without addresses still takes an empty entry.
 */
#include "console/run/PublishAddressTable.h"

namespace console::run {

void PublishAddressTable(const interpret::ParsedAdapters& parsed, interpret::NodeAddresses& table) {
    table.adapters.clear();
    for (const interpret::AdapterRecord& adapter : parsed.adapters) {
        table.adapters.push_back(adapter.addresses);
    }
}

} // namespace console::run
