#pragma once
// The domain check of the network step: whether the node is a member of a domain and, in a
// two-node run, of the other node's domain (procedure 6), as the node's two Domain lines.
#include "console/store/StagingArrays.h"
#include "platform/rpc/Rpc.h"
#include "platform/win32/WinTypes.h"

#include <string>

namespace console::interpret {

// The Domain lines of node `node` from procedure 6's status and the two names it returned.
// `otherNode` is the other node's computer name, empty in a one-node run.
void InterpretDomain(RPC_STATUS status, const std::u16string& domain, const std::u16string& otherDomain,
                     const std::u16string& otherNode, int node, store::StagingArrays& staging);

// Calls procedure 6 (with the other node's name, or with none in a one-node run) and writes the
// node's Domain lines.
void DomainCheck(handle_t binding, const std::u16string& otherNode, int node, store::StagingArrays& staging);

} // namespace console::interpret
