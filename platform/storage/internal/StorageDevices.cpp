/*
 * Carries out device-control requests on the two kinds of storage handle. A port answers miniport,
 * capability, inquiry-inventory and pass-through requests from its StoragePortDef. A drive first
 * requires a ready disk, then answers layout and partition queries from the disk view. It forwards
 * reservations and resets to its ReservationTable, keyed by the shared fabric disk and the
 * computer. Both classes hold references into the ComputerDisks that their shared pointer keeps
 * alive.
 */
#include "platform/storage/internal/StorageDevices.h"

#include "platform/storage/DiskIoctl.h"
#include "platform/storage/ScsiIoctl.h"
#include "platform/storage/StorageIoctl.h"
#include "platform/storage/internal/Miniport.h"
#include "platform/storage/internal/PassThrough.h"
#include "platform/storage/internal/ScsiUnits.h"
#include "platform/win32/WinError.h"

#include <cstring>

namespace platform::storage {
namespace {

// Equal to the largest DataTransferLength that PassThroughDirect accepts.
constexpr DWORD kMaximumTransferLength = 0x10000;
constexpr DWORD kMaximumPhysicalPages = 17;
constexpr DWORD kPartitionTableSlots = 4;

IO_SCSI_CAPABILITIES Capabilities(const StoragePortDef& port) {
    IO_SCSI_CAPABILITIES capabilities{};
    capabilities.Length = sizeof(capabilities);
    capabilities.MaximumTransferLength = kMaximumTransferLength;
    capabilities.MaximumPhysicalPages = kMaximumPhysicalPages;
    // Reported so that callers can align their buffers; PassThroughDirect refuses data buffers
    // that break this mask.
    capabilities.AlignmentMask = port.alignmentMask;
    capabilities.TaggedQueuing = 1;
    return capabilities;
}

} // namespace

DWORD StoragePortDevice::DeviceControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                                       DWORD& returned) {
    returned = 0;
    switch (code) {
    case IOCTL_SCSI_MINIPORT:
        return AnswerMiniport(m_port, in, inSize, out, outSize, returned);
    case IOCTL_SCSI_GET_CAPABILITIES: {
        if (outSize < sizeof(IO_SCSI_CAPABILITIES)) {
            return ERROR_INSUFFICIENT_BUFFER;
        }
        IO_SCSI_CAPABILITIES capabilities = Capabilities(m_port);
        std::memcpy(out, &capabilities, sizeof(capabilities));
        returned = sizeof(capabilities);
        return ERROR_SUCCESS;
    }
    case IOCTL_SCSI_GET_INQUIRY_DATA: {
        std::vector<BYTE> inventory = InquiryInventory(m_port);
        if (outSize < inventory.size()) {
            // The inventory is built before the size test, so the size needed does not depend on
            // `out`.
            return ERROR_NOT_ENOUGH_MEMORY; // the caller grows its buffer and asks again
        }
        std::memcpy(out, inventory.data(), inventory.size());
        returned = static_cast<DWORD>(inventory.size());
        return ERROR_SUCCESS;
    }
    case IOCTL_SCSI_PASS_THROUGH_DIRECT:
        return PassThroughDirect(in, inSize, out, outSize, returned, m_port.alignmentMask,
                                 [this](const SCSI_PASS_THROUGH_DIRECT& request, std::span<const BYTE> cdb) {
                                     return AnswerPortUnit(m_port, request, cdb);
                                 });
    default:
        return ERROR_INVALID_FUNCTION;
    }
}

DWORD DriveDevice::DeviceControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                                 DWORD& returned) {
    returned = 0;
    // Tested before the code, so a drive that is not ready fails every request with
    // ERROR_NOT_READY, unknown codes included.
    if (!m_drive.ready || m_drive.disk == nullptr) {
        return ERROR_NOT_READY;
    }
    const DiskView& disk = *m_drive.disk;
    switch (code) {
    case IOCTL_DISK_GET_DRIVE_LAYOUT:
        return DriveLayout(out, outSize, returned);
    case IOCTL_DISK_GET_PARTITION_INFO:
        return PartitionInfo(out, outSize, returned);
    case IOCTL_DISK_RESERVE:
        // A disk that is not on the fabric has no one to share it with, so reserve and release
        // succeed without recording anything.
        return disk.fabricDisk == nullptr ? ERROR_SUCCESS
                                          : m_reservations.Reserve(*disk.fabricDisk, m_disks->Computer());
    case IOCTL_DISK_RELEASE:
        return disk.fabricDisk == nullptr ? ERROR_SUCCESS
                                          : m_reservations.Release(*disk.fabricDisk, m_disks->Computer());
    case IOCTL_STORAGE_RESET_BUS:
    case IOCTL_STORAGE_RESET_DEVICE:
        return Reset(code, in, inSize, out, outSize, returned);
    case IOCTL_SCSI_MINIPORT:
        // Answered by the miniport driver of the port the disk is behind.
        return disk.port == nullptr ? ERROR_INVALID_FUNCTION
                                    : AnswerMiniport(*disk.port, in, inSize, out, outSize, returned);
    case IOCTL_SCSI_PASS_THROUGH_DIRECT:
        // A drive has no array controller or inquiry data of its own: only TEST UNIT READY and
        // REQUEST SENSE succeed. A disk without a port uses mask 0, which lets any buffer address
        // through.
        return PassThroughDirect(in, inSize, out, outSize, returned, disk.port ? disk.port->alignmentMask : 0,
                                 [](const SCSI_PASS_THROUGH_DIRECT&, std::span<const BYTE> cdb) {
                                     ScsiAnswer answer;
                                     return AnswerCommonCommand(cdb, answer) ? answer : IllegalRequest();
                                 });
    default:
        return ERROR_INVALID_FUNCTION;
    }
}

DWORD DriveDevice::DriveLayout(void* out, DWORD outSize, DWORD& returned) const {
    const std::vector<PARTITION_INFORMATION>& partitions = m_drive.disk->partitions;
    // Rounds the partition count up to a multiple of four table slots. For example, 5 partitions
    // take (5 + 3) / 4 * 4 = 8 slots, and 0 partitions take 0.
    DWORD slots = static_cast<DWORD>((partitions.size() + kPartitionTableSlots - 1) / kPartitionTableSlots *
                                     kPartitionTableSlots);
    DWORD size = static_cast<DWORD>(offsetof(DRIVE_LAYOUT_INFORMATION, PartitionEntry) +
                                    slots * sizeof(PARTITION_INFORMATION));
    if (out == nullptr || outSize < size) {
        return ERROR_INSUFFICIENT_BUFFER;
    }
    BYTE* reply = static_cast<BYTE*>(out);
    // Slots beyond the disk's partitions stay zeroed.
    std::memset(reply, 0, size);
    // These are the first two DWORDs of DRIVE_LAYOUT_INFORMATION: the partition count, which is
    // the slot count here, and the disk signature.
    DWORD header[2] = {slots, m_drive.disk->signature};
    std::memcpy(reply, header, sizeof(header));
    std::memcpy(reply + offsetof(DRIVE_LAYOUT_INFORMATION, PartitionEntry), partitions.data(),
                partitions.size() * sizeof(PARTITION_INFORMATION));
    returned = size;
    return ERROR_SUCCESS;
}

DWORD DriveDevice::PartitionInfo(void* out, DWORD outSize, DWORD& returned) const {
    if (out == nullptr || outSize < sizeof(PARTITION_INFORMATION)) {
        return ERROR_INSUFFICIENT_BUFFER;
    }
    // Partition numbers count from 1. A number that names no entry makes `at` throw
    // std::out_of_range.
    const PARTITION_INFORMATION& partition = m_drive.disk->partitions.at(m_drive.partitionNumber - 1);
    std::memcpy(out, &partition, sizeof(partition));
    returned = sizeof(partition);
    return ERROR_SUCCESS;
}

// A bus reset clears every shared disk behind the drive's port, a device reset the drive's disk;
// a disk whose resets fail makes the request fail when it is sent through one of its drives and
// keeps its reservation when another disk's bus reset reaches it.
DWORD DriveDevice::Reset(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                         DWORD& returned) const {
    if (in == nullptr || inSize < sizeof(STORAGE_BUS_RESET_REQUEST)) {
        return ERROR_INVALID_PARAMETER;
    }
    STORAGE_BUS_RESET_REQUEST request;
    std::memcpy(&request, in, sizeof(request));
    const DiskView& disk = *m_drive.disk;
    if (disk.fabricDisk != nullptr) {
        // A failing disk fails here before any reservation is cleared, for both kinds of reset.
        if (disk.fabricDisk->resetFails) {
            return ERROR_IO_DEVICE;
        }
        std::vector<const DiskView*> reached = {&disk};
        if (code == IOCTL_STORAGE_RESET_BUS) {
            // A bus reset reaches every disk that DisksBehind returns for the drive's port.
            reached = m_disks->DisksBehind(disk.port);
        }
        for (const DiskView* other : reached) {
            DWORD status = m_reservations.Reset(*other->fabricDisk);
            // Only this drive's own disk can fail the call; a failed reset on another disk is
            // ignored, so that disk keeps its reservation.
            if (other == &disk && status != ERROR_SUCCESS) {
                return status;
            }
        }
    }
    // The request is echoed back only when `out` has room; otherwise the call still succeeds with
    // 0 bytes returned.
    if (out != nullptr && outSize >= sizeof(request)) {
        std::memcpy(out, &request, sizeof(request));
        returned = sizeof(request);
    }
    return ERROR_SUCCESS;
}

} // namespace platform::storage
