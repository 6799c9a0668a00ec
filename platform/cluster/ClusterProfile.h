#pragma once
// The cluster software of a simulated computer as its profile (machine.toml, table [cluster])
// describes it: whether the cluster library is installed, an entry point it lacks, the cluster
// this computer belongs to, its version and its nodes with their states. Whether the cluster
// service runs is the computer's service "ClusSvc". labs/README.md describes the fields.
#include "platform/lab/TableReader.h"
#include "platform/win32/WinTypes.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::cluster {

// The states GetClusterNodeState reports (-1 unknown, 0 up, 1 down, 2 paused, 3 joining).
enum class NodeState : LONG { Unknown = -1, Up = 0, Down = 1, Paused = 2, Joining = 3 };

struct ClusterNodeDef {
    std::string name;
    NodeState state = NodeState::Up;
};

struct ClusterDef {
    bool installed = true;         // CLUSAPI.DLL is there
    std::string missingEntryPoint; // one of the library's entry points left out ("" for none)
    std::string name = "CLUSTER";
    WORD majorVersion = 4;
    WORD minorVersion = 0;
    std::vector<ClusterNodeDef> nodes;
};

// The entry points the cluster library exports, in the order a caller resolves them.
const std::vector<std::string>& ClusterEntryPoints();

// Reads a [cluster] table; throws LabFileError for a field that is wrong.
ClusterDef ReadClusterDef(lab::TableReader& table);

// The [cluster] table of the profile of the computer this process runs on ($VTARN_LAB/
// $VTARN_COMPUTER/machine.toml), read anew at each call: nullopt when the profile has none.
// ERROR_BAD_NETPATH for a process of no computer, ERROR_INVALID_DATA for a profile that
// cannot be read.
DWORD ReadOwnClusterDef(std::optional<ClusterDef>& out);

} // namespace platform::cluster
