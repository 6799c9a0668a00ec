/*
 * Keeps shared disks unique by signature using a linear search before each append.
 */
#include "agent/probes/storage/SharedDiskList.h"

#include <algorithm>

namespace agent::probes {

bool SharedDiskList::Add(const coordination::DriveRecord& record) {
    const bool listed =
        std::any_of(m_disks.begin(), m_disks.end(), [&](const coordination::DriveRecord& disk) {
            return disk.diskSignature == record.diskSignature;
        });
    if (listed) {
        return true;
    }
    // The duplicate check comes first, so a disk already listed returns true even when the list is
    // full.
    if (m_disks.size() == coordination::kMaxDriveRecords) {
        return false;
    }
    m_disks.push_back(record);
    return true;
}

} // namespace agent::probes
