/*
 * Reads fabric/disks.toml into a FabricDef, checking each field and failing through TableReader
 * with the offending key and line. It also keeps one parsed fabric per lab folder. LoadFabric
 * reads the [[disk]] tables in file order. ReadDisk checks each disk against those already read
 * for a repeated name or signature, then reads its [[disk.partition]] entries through
 * ReadPartition and requires them to come in rising order without overlap. OwnFabric caches the
 * result behind a mutex, keyed on the lab folder.
 */
#include "platform/storage/FabricDefinition.h"

#include "platform/lab/LabEnvironment.h"
#include "platform/lab/TableReader.h"

#include <algorithm>
#include <cctype>
#include <mutex>

namespace platform::storage {

using platform::lab::LabFileError;
using platform::lab::TableReader;

namespace {

constexpr std::int64_t kSectorSize = 512;
constexpr std::int64_t kMaxDiskSize = std::int64_t{1} << 50;
constexpr std::size_t kMaxPartitions = 4;
constexpr std::size_t kMaxDiskName = 64;
constexpr std::size_t kMaxFileSystemName = 15;

bool IsDiskName(const std::string& name) {
    return !name.empty() && name.size() <= kMaxDiskName && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

// A value must lie between min and 2^50 and be a whole number of sectors: 1024 passes, 1000 fails.
LONGLONG ReadSectorMultiple(TableReader& reader, std::string_view key, std::int64_t min) {
    std::int64_t value = reader.RequireInteger(key, min, kMaxDiskSize);
    if (value % kSectorSize != 0) {
        reader.FailAt(key, "expected a multiple of the sector size 512, found " + std::to_string(value));
    }
    return value;
}

FabricPartitionDef ReadPartition(TableReader& reader) {
    FabricPartitionDef partition;
    partition.line = reader.Line();
    partition.offset = ReadSectorMultiple(reader, "offset", kSectorSize);
    partition.length = ReadSectorMultiple(reader, "length", kSectorSize);
    // When a key is absent, the field keeps its default: type 0x07 and file system "NTFS". An
    // explicit "" is accepted, since all_of holds for an empty string.
    partition.type = static_cast<BYTE>(reader.OptionalInteger("type", 1, 255).value_or(partition.type));
    partition.fileSystem = reader.OptionalString("file_system").value_or(partition.fileSystem);
    // The file system name must be at most 15 characters, each printable ASCII above the space.
    if (partition.fileSystem.size() > kMaxFileSystemName ||
        !std::all_of(partition.fileSystem.begin(), partition.fileSystem.end(),
                     [](char c) { return c > 0x20 && c <= 0x7E; })) {
        reader.FailAt("file_system", "expected at most 15 printable ASCII characters without blanks such as "
                                     "\"NTFS\" or \"FAT\", or \"\" for none, found \"" +
                                         partition.fileSystem + "\"");
    }
    partition.boot = reader.OptionalBool("boot").value_or(false);
    reader.Finish();
    return partition;
}

FabricDiskDef ReadDisk(TableReader& reader, const FabricDef& fabric) {
    FabricDiskDef disk;
    disk.line = reader.Line();
    disk.name = reader.RequireString("name");
    if (!IsDiskName(disk.name)) {
        reader.FailAt("name", "expected 1 to 64 letters, digits, '-' or '_', found \"" + disk.name + "\"");
    }
    // A name is compared only with the disks read before it, so the later of two equal names is
    // the one reported.
    if (fabric.FindDisk(disk.name) != nullptr) {
        reader.FailAt("name", "the disk \"" + disk.name + "\" is given twice");
    }
    disk.signature = static_cast<DWORD>(reader.RequireInteger("signature", 1, 0xFFFFFFFF));
    // As with names, a repeated signature is reported on the later disk, and the message names the
    // earlier one.
    for (const FabricDiskDef& other : fabric.disks) {
        if (other.signature == disk.signature) {
            reader.FailAt("signature", "the disk \"" + other.name + "\" has this signature already");
        }
    }
    std::vector<TableReader> partitions = reader.OptionalTableArray("partition");
    if (partitions.empty() || partitions.size() > kMaxPartitions) {
        reader.FailAt("partition", "expected 1 to 4 [[disk.partition]] entries");
    }
    // end is where the previous partition ends. For example, a first partition at 512 with length
    // 1048576 ends at 1049088, so a second one at 1048576 fails.
    LONGLONG end = 0;
    for (TableReader& partitionReader : partitions) {
        FabricPartitionDef partition = ReadPartition(partitionReader);
        if (partition.offset < end) {
            partitionReader.FailAt("offset", "overlaps the partition before it (which ends at " +
                                                 std::to_string(end) + "); partitions are given in order");
        }
        end = partition.offset + partition.length;
        disk.partitions.push_back(std::move(partition));
    }
    // The size defaults to the end of the last partition. A size that is given must still reach
    // that end.
    disk.size = reader.OptionalInteger("size", kSectorSize, kMaxDiskSize).value_or(end);
    if (disk.size < end) {
        reader.FailAt("size", "expected at least the end of the last partition, " + std::to_string(end));
    }
    disk.ignoresReservations = reader.OptionalBool("ignores_reservations").value_or(false);
    disk.resetFails = reader.OptionalBool("reset_fails").value_or(false);
    disk.vanished = reader.OptionalBool("vanished").value_or(false);
    reader.Finish();
    return disk;
}

} // namespace

const FabricDiskDef* FabricDef::FindDisk(std::string_view name) const {
    for (const FabricDiskDef& disk : disks) {
        if (disk.name == name) {
            return &disk;
        }
    }
    return nullptr;
}

std::filesystem::path FabricFile(const std::filesystem::path& labFolder) {
    return labFolder / platform::lab::kFabricFolder / "disks.toml";
}

std::filesystem::path FabricStateFolder(const std::filesystem::path& labFolder) {
    // Not a name a computer's state folder beside it can have.
    return labFolder / platform::lab::kStateFolder / "fabric.reservations";
}

FabricDef LoadFabric(const std::filesystem::path& labFolder) {
    FabricDef fabric;
    std::filesystem::path file = FabricFile(labFolder);
    fabric.file = file.string();
    std::error_code error;
    // An error while checking whether the file exists counts as no file, so the lab gets no shared
    // disks instead of an exception.
    if (!std::filesystem::exists(file, error)) {
        return fabric;
    }
    toml::table document = platform::lab::ParseTomlFile(file);
    TableReader root(document, fabric.file, "");
    for (TableReader& reader : root.OptionalTableArray("disk")) {
        fabric.disks.push_back(ReadDisk(reader, fabric));
    }
    root.Finish();
    return fabric;
}

std::shared_ptr<const FabricDef> OwnFabric() {
    std::optional<std::filesystem::path> labFolder = platform::lab::LabFolder();
    if (!labFolder) {
        return nullptr;
    }
    static std::mutex mutex;
    static std::filesystem::path cachedFolder;
    static std::shared_ptr<const FabricDef> cached;
    std::lock_guard lock(mutex);
    // cachedFolder is set before loading. A fabric that fails to load therefore stays null and is
    // not read again until the lab folder changes.
    if (*labFolder != cachedFolder) {
        cachedFolder = *labFolder;
        cached.reset();
        try {
            cached = std::make_shared<const FabricDef>(LoadFabric(*labFolder));
        } catch (const LabFileError&) {
            // The lab refused its fabric before it started; without it no shared disk answers.
        }
    }
    return cached;
}

} // namespace platform::storage
