#pragma once
// The storage fabric of a lab (fabric/disks.toml): the shared disks that several computers see,
// with their identity (signature, partitions, file systems) and the faults a lab asks of them.
// A computer sees a disk through the [[drive]] entries of its profile that name it; the
// reservations of the disks are the running lab's state (Reservations.h).
#include "platform/win32/WinTypes.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::storage {

struct FabricPartitionDef {
    LONGLONG offset = 0; // bytes from the start of the disk
    LONGLONG length = 0;
    BYTE type = 0x07; // PARTITION_IFS
    std::string fileSystem = "NTFS";
    bool boot = false;
    std::size_t line = 0;
};

struct FabricDiskDef {
    std::string name; // what drives name in fabric_disk; letters, digits, '-' and '_'
    DWORD signature = 0;
    LONGLONG size = 0;                          // bytes; at least the end of the last partition
    std::vector<FabricPartitionDef> partitions; // 1 to 4, in order on the disk, numbered from 1
    // Faults:
    bool ignoresReservations = false; // every initiator's reserve succeeds; nothing is refused
    bool resetFails = false;          // a bus or device reset through it fails and clears nothing
    bool vanished = false;            // it does not answer: every request fails with ERROR_NOT_READY
    std::size_t line = 0;
};

struct FabricDef {
    std::string file; // for messages
    std::vector<FabricDiskDef> disks;

    const FabricDiskDef* FindDisk(std::string_view name) const;
};

// <lab>/fabric/disks.toml, and the folder of the disks' reservations,
// <lab>/state/fabric.reservations.
std::filesystem::path FabricFile(const std::filesystem::path& labFolder);
std::filesystem::path FabricStateFolder(const std::filesystem::path& labFolder);

// Reads and checks the lab's fabric; a lab without fabric/disks.toml has no shared disks. Throws
// platform::lab::LabFileError naming the file, line and field.
FabricDef LoadFabric(const std::filesystem::path& labFolder);

// The fabric of this process's lab, read once (again when VTARN_LAB changes); null without a lab
// or when it cannot be read.
std::shared_ptr<const FabricDef> OwnFabric();

} // namespace platform::storage
