#pragma once
// Copies the addresses of a node's parsed adapters into that node's address table, where the
// other node's ping step finds them. Only that node's table is touched.
#include "console/interpret/AdapterRecord.h"
#include "console/interpret/CrossNodePing.h"

namespace console::run {

void PublishAddressTable(const interpret::ParsedAdapters& parsed, interpret::NodeAddresses& table);

} // namespace console::run
