#pragma once
// The reserve/release test of the shared disks between the two nodes: node 1 serves the
// channel and carries out node 2's commands on its side of each disk; node 2 runs the script
// of reservations and releases on both sides and decides each disk's outcome.
#include "agent/coordination/DriveRecord.h"
#include "agent/probes/storage/StorageFamily.h"
#include "agent/record/ResultRecordWriter.h"
#include "platform/win32/WinTypes.h"

#include <span>
#include <string_view>

namespace agent::probes {

// Node 1: serves node 2's commands until it closes the channel, appending a report line for
// each disk node 2 reports. 0; 31 when the last report was a failure; the channel's error
// (1003 when node 2 never came).
DWORD ServeReserveReleaseTest(StorageFamily family, resultrecord::ResultRecordWriter& record);

// Node 2: tests each of `disks` with node 1 (`node1`, its computer name) and appends the count,
// each disk's title and outcome. 0 when every disk passed; 31 when any disk failed; the
// channel's error when node 1 cannot be reached (after the line that says so) or when the last
// report did not reach it.
DWORD RunReserveReleaseTest(StorageFamily family, std::span<const coordination::DriveRecord> disks,
                            std::u16string_view node1, resultrecord::ResultRecordWriter& record);

} // namespace agent::probes
