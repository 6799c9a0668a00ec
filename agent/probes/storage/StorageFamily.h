#pragma once
// The two families of storage kits: Tessel and Marden (procedure 9, one reply) and Orrin
// (procedures 10 to 13). Their shared drive and reserve/release tests run the same steps and
// differ in their tokens, in the miniport request that picks the candidate drives, and in the
// sense request Tessel and Marden send after each reset.
#include "agent/record/ResultRecordWriter.h"

namespace agent::probes {

enum class StorageFamily { TesselMarden, Orrin };

// The replies a shared drive test writes into: procedure 9's one reply three times over, or
// procedure 12's summary, drives and reserve/release texts.
struct SharedDriveReplies {
    resultrecord::ResultRecordWriter& summary;
    resultrecord::ResultRecordWriter& drives;
    resultrecord::ResultRecordWriter& reserveRelease;

    bool Dropped() const { return summary.Dropped() || drives.Dropped() || reserveRelease.Dropped(); }
};

} // namespace agent::probes
