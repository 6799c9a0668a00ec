#pragma once
// The disks both nodes see, as the shared drive test finds them for the reserve/release test: a
// copy of the local drive record of each, in the order found, no two with the same disk
// signature, at most kMaxDriveRecords (a node describes no more drives than that).
#include "agent/coordination/DriveRecord.h"

#include <span>
#include <vector>

namespace agent::probes {

class SharedDiskList {
public:
    // Adds `record` unless a disk with its signature is listed already. False when the list is
    // full and the disk is not in it.
    bool Add(const coordination::DriveRecord& record);

    std::span<const coordination::DriveRecord> Disks() const { return m_disks; }
    bool Empty() const { return m_disks.empty(); }

private:
    std::vector<coordination::DriveRecord> m_disks;
};

} // namespace agent::probes
