/*
 * Sends one SCSI command in the data-in direction with IOCTL_SCSI_PASS_THROUGH_DIRECT. It checks
 * the command, allocates a GlobalAlloc block with slack for alignment, aligns and locks the data
 * buffer, and fills an 80-byte request block whose sense area sits at a fixed offset. The transfer
 * is copied into `data` only on SCSI status GOOD; `data` is cleared first, so it stays empty on
 * every failure.
 */
#include "agent/probes/storage/PassThrough.h"

#include "agent/probes/ScopedResources.h"
#include "platform/devices/DeviceIoControl.h"
#include "platform/storage/ScsiIoctl.h"
#include "platform/win32/WinError.h"

#include <cstdint>
#include <cstring>

namespace agent::probes {
namespace {

constexpr ULONG kSenseOffset = 48;
constexpr ULONG kMaxSenseLength = 32;
constexpr ULONG kLargestAlignmentMask = 0xFFFF;

// The request block: the record, then room for the sense data.
struct PassThroughBlock {
    SCSI_PASS_THROUGH_DIRECT request;
    ULONG filler;
    UCHAR sense[kMaxSenseLength];
};
static_assert(sizeof(PassThroughBlock) == 80 && offsetof(PassThroughBlock, sense) == kSenseOffset);

} // namespace

DWORD SendScsiCommand(HANDLE device, const ScsiCommand& command, std::vector<BYTE>& data) {
    data.clear();
    const ULONG mask = command.alignmentMask;
    // A mask passes only when it has the form 2^n-1: 3 passes (3 & 4 = 0), 5 fails (5 & 6 = 4),
    // and 0 passes as no alignment.
    if (mask > kLargestAlignmentMask || (mask & (mask + 1)) != 0 || command.senseLength > kMaxSenseLength ||
        command.cdbLength > command.cdb.size()) {
        return ERROR_INVALID_DATA;
    }
    // The block has room to move the buffer's start up to the next aligned address.
    ScopedGlobal block(GlobalAlloc(GPTR, static_cast<SIZE_T>(command.transferLength) + mask));
    if (!block) {
        return ERROR_OUTOFMEMORY;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(block.Get());
    // Rounds the start up to the next aligned address. For example, start 0x1003 with mask 3 gives
    // (0x1006 & ~3) = 0x1004, which still lies within the mask bytes of slack.
    auto* buffer = reinterpret_cast<BYTE*>((start + mask) & ~static_cast<std::uintptr_t>(mask));
    // A zero transfer still locks one byte, so ScopedLock never gets a zero length.
    const SIZE_T length = command.transferLength == 0 ? 1 : command.transferLength;
    ScopedLock locked(buffer, length);
    if (!locked.Locked()) {
        return ERROR_OUTOFMEMORY;
    }

    PassThroughBlock request{};
    request.request.Length = sizeof(SCSI_PASS_THROUGH_DIRECT);
    request.request.PathId = command.pathId;
    request.request.TargetId = command.targetId;
    request.request.Lun = command.lun;
    request.request.CdbLength = command.cdbLength;
    request.request.SenseInfoLength = command.senseLength;
    request.request.DataIn = SCSI_IOCTL_DATA_IN;
    request.request.DataTransferLength = command.transferLength;
    request.request.TimeOutValue = command.timeOut;
    // GlobalAlloc keeps its blocks below 4 GB, so the address fits the record's 32-bit field.
    request.request.DataBuffer = static_cast<ULONG>(reinterpret_cast<std::uintptr_t>(buffer));
    request.request.SenseInfoOffset = kSenseOffset;
    std::memcpy(request.request.Cdb, command.cdb.data(), command.cdb.size());
    DWORD returned = 0;
    if (!DeviceIoControl(device, IOCTL_SCSI_PASS_THROUGH_DIRECT, &request, sizeof(request), &request,
                         sizeof(request), &returned, nullptr)) {
        return GetLastError();
    }
    // The call can succeed while the device reports another status; such a command gives no data.
    if (request.request.ScsiStatus != SCSISTAT_GOOD) {
        return ERROR_IO_DEVICE;
    }
    data.assign(buffer, buffer + command.transferLength);
    return ERROR_SUCCESS;
}

} // namespace agent::probes
