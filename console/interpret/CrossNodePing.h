#pragma once
// The Ping category of a node in a two-node run: the node's agent pings every address of the
// other node (procedure 8, "ping -n 1 X") and the console reads whether a reply came.
#include "platform/rpc/RpcInterface.h"
#include "platform/win32/WinTypes.h"

#include <functional>
#include <string>
#include <vector>

namespace console::interpret {

inline constexpr LONG kCommandCapacity = 256;        // characters of procedure 8's command
inline constexpr LONG kCommandOutputCapacity = 2048; // characters of its output

// The addresses of one node's adapters, as the run publishes them for the ping step.
struct NodeAddresses {
    std::vector<std::vector<std::u16string>> adapters; // per adapter, its addresses in order
};

// Whether any adapter holds an address other than "0.0.0.0": a node without one pings nothing.
bool HasUsableAddress(const NodeAddresses& addresses);

// Runs a command on the pinging node: its status, the output and its length in characters.
using RunCommand =
    std::function<RPC_STATUS(const std::u16string& command, std::u16string& output, LONG& length)>;

// Nothing when the pinging node has no address other than "0.0.0.0"; else a pair per address of
// the other node: "PASS" and "ping  X" when the output holds "TTL", "FAIL" and "ping  X Ping
// unable to reach host." when it does not. A command that fails ends the list with "FAIL" and
// "Cannot find the ""ping"" command."; the pairs before it are kept.
std::vector<std::u16string> PingLines(const NodeAddresses& own, const NodeAddresses& other,
                                      const RunCommand& run);

} // namespace console::interpret
