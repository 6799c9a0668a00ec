#pragma once
// The TCP/IP category of a node from the text "ipconfig /all" printed on it (procedure 7): per
// adapter its addresses and masks, whether its address is static and whether it could carry the
// cluster's private link; then the subnet-mask check across the node's adapters.
#include "console/interpret/AdapterRecord.h"
#include "platform/rpc/RpcInterface.h"
#include "platform/win32/WinTypes.h"

#include <string>
#include <vector>

namespace console::interpret {

inline constexpr LONG kIpConfigCapacity = 10000; // characters of procedure 7's text

struct TcpIpReport {
    // Line 0 the status, then the lines of the category; an adapter table closes with the end
    // marker "END", after which nothing of the category is kept.
    std::vector<std::u16string> lines;
    // The subnet-mask check's lines, stored after the TCP/IP lines; empty with fewer than two
    // adapters or when no adapter was parsed.
    std::vector<std::u16string> subnetLines;
    ParsedAdapters parsed;
};

// `status` and `text` (of `length` characters, bounded by the text's capacity) as procedure 7
// returned them, for node 1 or 2: node 1 leaves out the static-address and private-link lines of
// an adapter once an address or mask of it or of an earlier adapter has failed.
TcpIpReport TcpIpLines(RPC_STATUS status, const std::u16string& text, LONG length, int nodeNumber);

// The subnet-mask check over the adapters of one node: "APASS" when no address of one adapter
// lies in the subnet of an address of another, else "AWARN" and a finding per such pair.
std::vector<std::u16string> SubnetMaskLines(const std::vector<AdapterRecord>& adapters);

} // namespace console::interpret
