#include "agent/probes/storage/CandidateDrives.h"

#include "agent/probes/storage/MiniportRequest.h"
#include "agent/probes/storage/StoragePort.h"
#include "platform/devices/DeviceIoControl.h"
#include "platform/files/Volumes.h"
#include "platform/storage/DiskIoctl.h"
#include "platform/win32/WinError.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

namespace agent::probes {
namespace {

using coordination::DriveRecord;

constexpr DWORD kDriveStringsChars = 256;
constexpr DWORD kDiskReplySize = 8192;
constexpr DWORD kFileSystemChars = 5;

bool AcceptsFamilyRequest(StorageFamily family, HANDLE drive) {
    return family == StorageFamily::Orrin ? ReadEmulexRevision(drive).has_value()
                                          : ProbeFibreController(drive);
}

// Signature and partition of the drive's disk; the partition is asked only when the layout
// came.
void ReadDiskIdentity(HANDLE drive, DriveRecord& record) {
    std::array<BYTE, kDiskReplySize> reply{};
    DWORD returned = 0;
    if (!DeviceIoControl(drive, IOCTL_DISK_GET_DRIVE_LAYOUT, nullptr, 0, reply.data(), kDiskReplySize,
                         &returned, nullptr)) {
        return;
    }
    DRIVE_LAYOUT_INFORMATION layout{};
    std::memcpy(&layout, reply.data(), sizeof(layout));
    record.diskSignature = layout.Signature;
    reply.fill(0);
    if (!DeviceIoControl(drive, IOCTL_DISK_GET_PARTITION_INFO, nullptr, 0, reply.data(), kDiskReplySize,
                         &returned, nullptr)) {
        return;
    }
    PARTITION_INFORMATION partition{};
    std::memcpy(&partition, reply.data(), sizeof(partition));
    record.startingOffset = partition.StartingOffset.QuadPart;
    record.partitionLength = partition.PartitionLength.QuadPart;
    record.hiddenSectors = partition.HiddenSectors;
    record.partitionNumber = partition.PartitionNumber;
    record.partitionType = partition.PartitionType;
    record.bootIndicator = partition.BootIndicator;
    record.recognizedPartition = partition.RecognizedPartition;
    record.rewritePartition = partition.RewritePartition;
}

std::u16string FileSystemOf(const WCHAR* root) {
    WCHAR name[kFileSystemChars] = {};
    if (!GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, nullptr, name, kFileSystemChars)) {
        return {};
    }
    return std::u16string(name);
}

} // namespace

DWORD ListCandidateDrives(StorageFamily family, std::vector<DriveRecord>& drives, bool& more) {
    drives.clear();
    more = false;
    std::array<WCHAR, kDriveStringsChars> roots{};
    const DWORD length = GetLogicalDriveStringsW(kDriveStringsChars, roots.data());
    if (length == 0) {
        const DWORD error = GetLastError();
        return error != ERROR_SUCCESS ? error : ERROR_GEN_FAILURE;
    }
    if (length > kDriveStringsChars) {
        return ERROR_INSUFFICIENT_BUFFER;
    }
    // The root paths, each closed by its NUL, within the characters the call wrote.
    std::u16string_view list(roots.data(), length);
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t end = std::min(list.find(u'\0', start), list.size());
        const std::u16string root(list.substr(start, end - start));
        start = end + 1;
        if (root.empty() || GetDriveTypeW(root.c_str()) != DRIVE_FIXED) {
            continue;
        }
        ScopedFile drive = OpenDriveDevice(root[0]);
        if (!drive || !AcceptsFamilyRequest(family, drive.Get())) {
            continue;
        }
        if (drives.size() == coordination::kMaxDriveRecords) {
            more = true;
            break;
        }
        DriveRecord record;
        record.driveLetter = root[0];
        ReadDiskIdentity(drive.Get(), record);
        record.fileSystem = FileSystemOf(root.c_str());
        drives.push_back(std::move(record));
    }
    return ERROR_SUCCESS;
}

} // namespace agent::probes
