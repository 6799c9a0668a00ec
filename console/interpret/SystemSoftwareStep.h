#pragma once
// The system software step: the operating system's edition (procedure 3) and, on an Enterprise
// edition, the cluster server and the node's cluster state (procedure 4), as the node's System
// software lines.
#include "console/store/StagingArrays.h"
#include "platform/rpc/Rpc.h"
#include "platform/win32/WinTypes.h"

#include <optional>
#include <string>

namespace console::interpret {

// Procedure 4's answer: the cluster code (0 ready, 1 to 4 what failed) and the node state, as
// they came back through their in/out parameters (both start at 0), and the two texts.
struct ClusterAnswer {
    LONG clusterCode = 0;
    LONG nodeState = 0;
    std::u16string clusterName;
    std::u16string clusterVersion;
};

// The System software lines of node `node` from procedure 3's status and text and, when
// procedure 3 returned 0, procedure 4's answer.
void InterpretSystemSoftware(RPC_STATUS osStatus, const std::u16string& osText,
                             const std::optional<ClusterAnswer>& cluster, int node,
                             store::StagingArrays& staging);

// Calls procedure 3 and, on an Enterprise edition, procedure 4 for the node's own name
// `computerName`, and writes the node's System software lines.
void SystemSoftwareStep(handle_t binding, const std::u16string& computerName, int node,
                        store::StagingArrays& staging);

} // namespace console::interpret
