/*
 * Hands out firmware record numbers from one atomic process-wide counter; taking a number returns
 * the old value.
 */
#include "agent/probes/storage/FirmwareRecordCounter.h"

#include <atomic>

namespace agent::probes {
namespace {

std::atomic<int> counter{0};

} // namespace

int TakeFirmwareRecordNumber() {
    return counter.fetch_add(1);
}

int NextFirmwareRecordNumber() {
    return counter.load();
}

} // namespace agent::probes
