#pragma once
// The network step of a node worker, around the domain check: the adapter slot check
// (procedure 5), the TCP/IP check (procedure 7, with the subnet-mask lines) and, after the
// domain check, the node's NetStatus. The parsed adapters are what the node publishes for the
// other node's ping step.
#include "console/interpret/AdapterRecord.h"
#include "console/store/StagingArrays.h"
#include "platform/rpc/Rpc.h"

#include <string>

namespace console::interpret {

void AdapterSlotStep(handle_t binding, const std::u16string& otherNode, int node,
                     store::StagingArrays& staging);

ParsedAdapters TcpIpStep(handle_t binding, const std::u16string& otherNode, int node,
                         store::StagingArrays& staging);

// From the node's Adapter slot and Domain lines; call after both checks.
void SetNetStatus(int node, store::StagingArrays& staging);

} // namespace console::interpret
