#pragma once
// The identify command of a fibre array's array controller: which storage box answers behind
// it.
#include "agent/probes/storage/ScsiInventory.h"
#include "platform/win32/WinTypes.h"

#include <string>

namespace agent::probes {

struct ArrayControllerAnswer {
    bool boxPresent = false;
    std::u16string boxProduct; // the box's product identification, 15 characters
};

// Sends the identify command to `controller` (found on bus `controller.busIndex` of `port`).
// 0 with the answer; SendScsiCommand's errors.
DWORD IdentifyArrayController(HANDLE port, const InquiryEntry& controller, ULONG alignmentMask,
                              ArrayControllerAnswer& answer);

} // namespace agent::probes
