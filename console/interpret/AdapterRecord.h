#pragma once
// The TCP/IP configuration of a node's network adapters, parsed from the text "ipconfig /all"
// printed on the node (procedure 7), with the bounds a node's table keeps.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace console::interpret {

inline constexpr std::size_t kMaxAdapters = 12;      // adapters a node's table holds
inline constexpr std::size_t kMaxDescription = 63;   // characters of an adapter's description
inline constexpr std::size_t kMaxAddresses = 256;    // address and mask pairs of an adapter
inline constexpr std::size_t kMaxAddressLength = 15; // characters of a dotted address or mask

// The lines that open an adapter's block in "ipconfig /all", in the order the table takes them.
inline constexpr std::u16string_view kEthernetHeader = u"Ethernet adapter";
inline constexpr std::u16string_view kTokenRingHeader = u"Token Ring adapter";
inline constexpr std::u16string_view kAdapterHeaders[] = {kEthernetHeader, kTokenRingHeader};

struct AdapterRecord {
    std::u16string description;
    std::vector<std::u16string> addresses; // in the order found
    std::vector<std::u16string> masks;     // the mask found for each address
    bool hasGateway = false;
    bool hasWins = false;
    bool dhcpEnabled = false;
};

struct ParsedAdapters {
    std::vector<AdapterRecord> adapters;
    bool adaptersLeftOut = false; // the text described more adapters than the table holds
    bool addressLimitMet = false; // an adapter filled its address pairs
    bool textCut = false;         // the text ended inside the tool's output: its last adapter was left out
};

// Appends an AdapterRecord for each block of `text` that starts on a line naming `header`
// (one of kAdapterHeaders) and runs to the next line naming any adapter header, so that an
// adapter never takes the lines of one of the other kind after it. Lines end at a
// carriage return, line feed or NUL. A description is cut to kMaxDescription characters and an
// address or mask to kMaxAddressLength; adapters beyond kMaxAdapters are left out and addresses
// beyond kMaxAddresses are not read, each noted in `into`.
void ParseAdapters(std::u16string_view header, std::u16string_view text, ParsedAdapters& into);

} // namespace console::interpret
