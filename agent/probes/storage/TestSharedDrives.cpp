// Procedure 12: the shared drive and reserve/release tests of the Orrin kit, in three replies
// (summary, drives, reserve/release).
#include "agent/endpoint/ProbeOperations.h"
#include "agent/probes/storage/SharedDriveTest.h"

#include <algorithm>

namespace agent::probes {

RPC_STATUS TestSharedDrives(StorageContext& context, const WCHAR* otherNode, WCHAR* summary, LONG summarySize,
                            WCHAR* drives, LONG drivesSize, WCHAR* reserveRelease, LONG reserveReleaseSize) {
    auto capacity = [](LONG size) { return static_cast<std::size_t>(std::max<LONG>(size, 0)); };
    resultrecord::ResultRecordWriter summaryWriter(summary, capacity(summarySize));
    resultrecord::ResultRecordWriter drivesWriter(drives, capacity(drivesSize));
    resultrecord::ResultRecordWriter reserveReleaseWriter(reserveRelease, capacity(reserveReleaseSize));
    return RunSharedDriveTest(StorageFamily::Orrin, context, otherNode,
                              SharedDriveReplies{summaryWriter, drivesWriter, reserveReleaseWriter});
}

} // namespace agent::probes
