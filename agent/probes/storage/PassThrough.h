#pragma once
// One SCSI command passed straight through a port or a disk to a logical unit
// (IOCTL_SCSI_PASS_THROUGH_DIRECT): an 80-byte request block, the record followed by room for
// the sense data at offset 48, and a data buffer aligned to the port's alignment mask and
// locked while the device writes into it.
#include "platform/win32/WinTypes.h"

#include <array>
#include <vector>

namespace agent::probes {

struct ScsiCommand {
    UCHAR pathId = 0;
    UCHAR targetId = 0;
    UCHAR lun = 0;
    std::array<UCHAR, 16> cdb{};
    UCHAR cdbLength = 0;
    UCHAR senseLength = 0;    // at most 32
    DWORD transferLength = 0; // bytes the device sends
    ULONG timeOut = 0;        // seconds
    ULONG alignmentMask = 0;  // from the port's capabilities
};

// Sends `command` with direction in; `data` gets the transfer length's bytes. 0 when the
// device took it with SCSI status GOOD; ERROR_IO_DEVICE for another status; ERROR_OUTOFMEMORY
// when the data buffer cannot be had or locked; ERROR_INVALID_DATA for an alignment mask that
// is no mask of low bits or larger than 0xFFFF; otherwise the call's error.
DWORD SendScsiCommand(HANDLE device, const ScsiCommand& command, std::vector<BYTE>& data);

} // namespace agent::probes
