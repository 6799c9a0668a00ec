#pragma once
// The numbers of the firmware records ("|TFRM" n) of procedure 9: one counter for the agent
// process, so that the array controllers found by the calls of one run are numbered 0, 1, ...
namespace agent::probes {

// The number for the next array controller found; the counter moves on by one.
int TakeFirmwareRecordNumber();

// The number the next array controller found will get.
int NextFirmwareRecordNumber();

} // namespace agent::probes
