/*
 * Builds one computer's picture of its disks from its storage profile and the lab's fabric, and
 * answers drive lookups from it. The constructor walks the profile's drives once, in order. Each
 * local fixed drive gets a 4 GB slot on disk 0. Drives that name a fabric disk share one DiskView
 * per fabric disk, created the first time the disk is named and filled with the fabric's partition
 * table. DriveViews point into DiskViews held by unique_ptr, so those pointers stay valid as
 * m_disks grows. OwnDisks keeps one picture and rebuilds it when the profile, the fabric or the
 * computer name changes.
 */
#include "platform/storage/ComputerDisks.h"

#include "platform/lab/LabDirectory.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/Utf16.h"

#include <mutex>

namespace platform::storage {
namespace {

constexpr LONGLONG kSectorSize = 512;
// 63 sectors of 512 bytes put the first partition at 32256 bytes.
constexpr LONGLONG kFirstPartitionOffset = 63 * kSectorSize; // after the first track
constexpr LONGLONG kLocalPartitionSpan = LONGLONG{4} << 30;  // each local drive: 4 GB of disk 0

// The name is compared ignoring case, so "fat" also gives PARTITION_HUGE; any other name,
// including "" and "NTFS", gives PARTITION_IFS.
BYTE PartitionTypeOf(const std::string& fileSystem) {
    if (platform::EqualsIgnoreCase(fileSystem, "FAT")) {
        return PARTITION_HUGE;
    }
    return PARTITION_IFS;
}

// The local disk's signature: the computer's own, so that no two computers' local disks look
// like one shared disk.
DWORD LocalSignature(const std::string& computer) {
    DWORD hash = 2166136261u; // FNV-1a
    for (char c : computer) {
        hash = (hash ^ static_cast<BYTE>(platform::FoldCase(c))) * 16777619u;
    }
    // A hash that comes out 0 is replaced by 1, so the local signature is never 0.
    return hash == 0 ? 1 : hash;
}

PARTITION_INFORMATION Partition(LONGLONG offset, LONGLONG length, DWORD number, BYTE type, bool boot) {
    PARTITION_INFORMATION info{};
    info.StartingOffset.QuadPart = offset;
    info.PartitionLength.QuadPart = length;
    // Counts the sectors before the partition: an offset of 32256 gives 63.
    info.HiddenSectors = static_cast<DWORD>(offset / kSectorSize);
    info.PartitionNumber = number;
    info.PartitionType = type;
    info.BootIndicator = boot ? 1 : 0;
    info.RecognizedPartition = 1;
    info.RewritePartition = 0;
    return info;
}

const char16_t* ClassDeviceName(DriveType type) {
    switch (type) {
    case DriveType::Removable:
        return u"\\Device\\Floppy";
    case DriveType::CdRom:
        return u"\\Device\\CdRom";
    case DriveType::RamDisk:
        return u"\\Device\\Ramdisk";
    case DriveType::Remote:
    case DriveType::Fixed:
        break;
    }
    return nullptr;
}

} // namespace

ComputerDisks::ComputerDisks(std::shared_ptr<const StorageProfile> storage,
                             std::shared_ptr<const FabricDef> fabric, std::string computer)
    : m_storage(std::move(storage)), m_fabric(std::move(fabric)), m_computer(std::move(computer)) {
    // Disk 0 is created first, with number 0 and no fabric disk, even when the profile has no
    // local fixed drive.
    auto local = std::make_unique<DiskView>();
    local->signature = LocalSignature(m_computer);
    m_disks.push_back(std::move(local));
    for (const DriveDef& drive : m_storage->drives) {
        DriveView view;
        view.drive = &drive;
        view.fileSystem = drive.fileSystem;
        if (drive.type == DriveType::Fixed && drive.fabricDisk.empty()) {
            DiskView& disk = *m_disks.front();
            DWORD number = static_cast<DWORD>(disk.partitions.size() + 1);
            // Worked example for the third local drive: number 3 gives offset 2 × 4 GB + 32256 =
            // 8589966848 and length 4294967296 − 32256 = 4294935040. Only partition 1 gets the
            // boot flag.
            LONGLONG offset = (number - 1) * kLocalPartitionSpan + kFirstPartitionOffset;
            disk.partitions.push_back(Partition(offset, kLocalPartitionSpan - kFirstPartitionOffset, number,
                                                PartitionTypeOf(drive.fileSystem), number == 1));
            view.disk = &disk;
            view.partitionNumber = number;
            view.ready = true;
        } else if (!drive.fabricDisk.empty()) {
            // If the fabric lacks the named disk, or there is no fabric, shared stays null. The
            // drive then keeps no disk, stays not ready, and DevicePath gives "".
            const FabricDiskDef* shared = m_fabric ? m_fabric->FindDisk(drive.fabricDisk) : nullptr;
            const StoragePortDef* port = drive.port ? &m_storage->ports.at(*drive.port) : nullptr;
            DiskView* disk = nullptr;
            // Finds the DiskView already made for this fabric disk, so two drives on partitions of
            // one shared disk point at the same view.
            for (const std::unique_ptr<DiskView>& known : m_disks) {
                if (shared != nullptr && known->fabricDisk == shared) {
                    disk = known.get();
                }
            }
            if (disk == nullptr && shared != nullptr) {
                auto added = std::make_unique<DiskView>();
                // The number is the view's index in m_disks, so shared disks are numbered from 1
                // in the order drives first name them. The port kept is that of the first drive
                // naming the disk.
                added->number = static_cast<DWORD>(m_disks.size());
                added->signature = shared->signature;
                added->fabricDisk = shared;
                added->port = port;
                DWORD number = 0;
                for (const FabricPartitionDef& partition : shared->partitions) {
                    added->partitions.push_back(Partition(partition.offset, partition.length, ++number,
                                                          partition.type, partition.boot));
                }
                disk = added.get();
                m_disks.push_back(std::move(added));
            }
            // A partition number beyond the disk's table leaves the drive without a disk, as an
            // unknown fabric disk does. Readiness follows the fabric's vanished flag.
            if (disk != nullptr && drive.fabricPartition <= disk->partitions.size()) {
                view.disk = disk;
                view.partitionNumber = drive.fabricPartition;
                view.fileSystem = shared->partitions[drive.fabricPartition - 1].fileSystem;
                view.ready = !shared->vanished;
            }
        }
        m_drives.push_back(std::move(view));
    }
}

// Code points above 0x7F are never drive letters. Any other letter is case-folded and matched
// against the drives in profile order; the first match wins.
const DriveView* ComputerDisks::FindDrive(char16_t letter) const {
    if (letter > 0x7F) {
        return nullptr;
    }
    char folded = platform::FoldCase(static_cast<char>(letter));
    for (const DriveView& view : m_drives) {
        if (view.drive->letter == folded) {
            return &view;
        }
    }
    return nullptr;
}

// A null fabricDisk keeps the local disk out. Ports are compared by pointer, so a null port
// gathers the shared disks that sit behind no port.
std::vector<const DiskView*> ComputerDisks::DisksBehind(const StoragePortDef* port) const {
    std::vector<const DiskView*> disks;
    for (const std::unique_ptr<DiskView>& disk : m_disks) {
        if (disk->fabricDisk != nullptr && disk->port == port) {
            disks.push_back(disk.get());
        }
    }
    return disks;
}

std::u16string ComputerDisks::DevicePath(const DriveView& view) const {
    if (view.disk != nullptr) {
        return u"\\Device\\Harddisk" + platform::ToUtf16(std::to_string(view.disk->number)) + u"\\Partition" +
               platform::ToUtf16(std::to_string(view.partitionNumber));
    }
    if (view.drive->type == DriveType::Remote) {
        return u"\\Device\\LanmanRedirector";
    }
    // Removable, CD-ROM and RAM drives are numbered per kind in the profile's order; a shared
    // drive whose disk the fabric lacks has no device.
    const char16_t* name = ClassDeviceName(view.drive->type);
    if (name == nullptr) {
        return u"";
    }
    // Counts earlier drives of the same type. For example, with drives A: removable, C: fixed, D:
    // CD-ROM and E: removable, E gets \Device\Floppy1.
    DWORD index = 0;
    for (const DriveView& other : m_drives) {
        if (&other == &view) {
            break;
        }
        index += other.drive->type == view.drive->type ? 1 : 0;
    }
    return name + platform::ToUtf16(std::to_string(index));
}

std::shared_ptr<const ComputerDisks> OwnDisks() {
    std::shared_ptr<const StorageProfile> storage = OwnStorage();
    if (!storage) {
        return nullptr;
    }
    std::shared_ptr<const FabricDef> fabric = OwnFabric();
    std::string computer = platform::ToUtf8(platform::lab::OwnComputer());
    // OwnStorage and OwnFabric are called before the lock is taken. The cache compares their
    // pointers, so a new picture is built only when one of them hands out a new object or the
    // computer name changes. Callers holding the old picture keep it alive.
    static std::mutex mutex;
    static std::shared_ptr<const ComputerDisks> cached;
    static std::shared_ptr<const StorageProfile> cachedStorage;
    static std::shared_ptr<const FabricDef> cachedFabric;
    std::lock_guard lock(mutex);
    if (!cached || storage != cachedStorage || fabric != cachedFabric || cached->Computer() != computer) {
        cached = std::make_shared<const ComputerDisks>(storage, fabric, computer);
        cachedStorage = storage;
        cachedFabric = fabric;
    }
    return cached;
}

} // namespace platform::storage
