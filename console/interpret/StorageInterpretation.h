#pragma once
// The Storage category of a node from its agent's storage records: procedure 9 for the Tessel
// and Marden kits, procedures 10, 11, 13 and 12 for the Orrin kit. The Kelby kit has no storage
// tests.
#include "platform/rpc/RpcInterface.h"
#include "platform/win32/WinTypes.h"

#include <string>
#include <vector>

namespace console::interpret {

inline constexpr LONG kTestStorageCapacity = 20620;
inline constexpr LONG kControllerSlotsCapacity = 3536;
inline constexpr LONG kDriverRevisionCapacity = 4896;
inline constexpr LONG kStorageBoxCapacity = 8160;
inline constexpr LONG kSharedSummaryCapacity = 504;
inline constexpr LONG kSharedDrivesCapacity = 1512;
inline constexpr LONG kReserveReleaseCapacity = 1512;

// A computer has at most 26 drive letters: a record that announces more drives is read for 26.
inline constexpr int kMaxDrives = 26;

struct StorageReport {
    std::vector<std::u16string> node;   // the node's Storage category
    std::vector<std::u16string> shared; // the shared-storage lines both nodes show (node 2 only)
    bool sharedFailed = false;          // the shared lines start with "FAIL": node 1 fails too
};

// True when a status word of `lines` from index `first` on, every second line, is "FAIL" or
// "AFAIL": a test or a group that failed.
bool AnyCheckFailed(const std::vector<std::u16string>& lines, std::size_t first);

// A shared drive or reserve/release test that failed fails the shared test's status (line 0)
// too, even where the agent's own verdict passed it (a shared partition that is not NTFS).
void FailSharedTestOnAFailedDrive(std::vector<std::u16string>& shared);

// Procedure 9's record and status for `configuration` (0 Tessel, 2 Marden) on node 1 or 2.
StorageReport TestStorageLines(RPC_STATUS status, const std::u16string& record, LONG configuration,
                               int nodeNumber);

// The Orrin kit's procedures as a node's worker calls them.
class OrrinProcedures {
public:
    virtual ~OrrinProcedures() = default;
    virtual RPC_STATUS GetControllerSlots(LONG& controllerCount, std::u16string& slots) = 0;
    virtual RPC_STATUS GetDriverRevision(LONG controllerCount, LONG& firstPort, std::u16string& driver) = 0;
    virtual RPC_STATUS DetectStorageBox(LONG firstPort, std::u16string& box) = 0;
    virtual RPC_STATUS TestSharedDrives(std::u16string& summary, std::u16string& drives,
                                        std::u16string& reserveRelease) = 0;
};

// Calls the Orrin procedures in their order (procedure 12 only in a two-node run and only while
// the cluster disk driver is not reported running) and returns node `nodeNumber`'s category.
std::vector<std::u16string> OrrinStorageLines(OrrinProcedures& agent, bool twoNodes, int nodeNumber);

} // namespace console::interpret
