#pragma once
// The disks of the computer a process runs on, as its drives and the lab's fabric make them:
// disk 0 holds the local fixed drives, one partition each in the profile's order; the shared
// disks follow from 1 in the order the profile's drives first name them, each with the
// partition table the fabric gives it. Drive letters, the drive functions (Volumes.h) and the
// drive devices "\\.\%c:" all answer from this one picture.
#include "platform/storage/DiskIoctl.h"
#include "platform/storage/FabricDefinition.h"
#include "platform/storage/StorageProfile.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::storage {

struct DiskView {
    DWORD number = 0; // \Device\Harddisk<number>
    DWORD signature = 0;
    std::vector<PARTITION_INFORMATION> partitions; // numbered from 1 in this order
    const FabricDiskDef* fabricDisk = nullptr;     // null for the local disk
    const StoragePortDef* port = nullptr;          // the port it is behind; null for none
};

struct DriveView {
    const DriveDef* drive = nullptr;
    const DiskView* disk = nullptr; // null for a drive that is no partition of a disk here
    DWORD partitionNumber = 0;      // from 1
    std::string fileSystem;         // its partition's for a shared drive
    bool ready = false;             // its disk answers (a shared disk that vanished does not)
};

class ComputerDisks {
public:
    ComputerDisks(std::shared_ptr<const StorageProfile> storage, std::shared_ptr<const FabricDef> fabric,
                  std::string computer);
    ComputerDisks(const ComputerDisks&) = delete;
    ComputerDisks& operator=(const ComputerDisks&) = delete;

    const std::string& Computer() const { return m_computer; } // the initiator of its reservations
    const StorageProfile& Storage() const { return *m_storage; }
    const std::vector<DriveView>& Drives() const { return m_drives; }
    const DriveView* FindDrive(char16_t letter) const;
    // The disks a bus reset through `port` reaches: the shared disks behind it.
    std::vector<const DiskView*> DisksBehind(const StoragePortDef* port) const;
    // The NT device path behind a drive ("\Device\Harddisk1\Partition2"); "" for a shared drive
    // whose disk the fabric lacks.
    std::u16string DevicePath(const DriveView& drive) const;

private:
    std::shared_ptr<const StorageProfile> m_storage;
    std::shared_ptr<const FabricDef> m_fabric;
    std::string m_computer;
    std::vector<std::unique_ptr<DiskView>> m_disks;
    std::vector<DriveView> m_drives;
};

// The disks of this process's computer; null without a lab or when its profile cannot be read.
std::shared_ptr<const ComputerDisks> OwnDisks();

} // namespace platform::storage
