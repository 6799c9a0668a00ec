#pragma once
// The header step: the machine's identity and its certification for the chosen configuration
// (procedure 2), as the node's four Header lines: the status word, the node label with the
// machine text, the host name line, and the certification message when the machine is not
// certified (else an empty line).
#include "console/store/StagingArrays.h"
#include "platform/rpc/Rpc.h"
#include "platform/win32/WinTypes.h"

#include <string>

namespace console::interpret {

// The machine list procedure 2 checks against: the Marden kit shares the Tessel kit's list.
LONG HeaderSelector(LONG configuration);

// The Header lines of node `node` from procedure 2's status and machine text.
void InterpretHeader(RPC_STATUS status, const std::u16string& machineText, LONG configuration, int node,
                     const std::u16string& computerName, store::StagingArrays& staging);

// Calls procedure 2 on the node's agent and writes the node's Header lines.
void HeaderStep(handle_t binding, LONG configuration, int node, const std::u16string& computerName,
                store::StagingArrays& staging);

} // namespace console::interpret
