/*
 * Loads a whole lab and checks each computer's profile against the name directory and the shared
 * fabric. LoadLab builds the layout and reads network.toml and the fabric once. It then loads
 * every computer's machine.toml through LoadCheckedProfile, which checks shared drives against the
 * fabric and adapter segments against the network. LoadComputerProfile takes the same path for a
 * single computer, but reads the fabric from the lab folder on each call. The first failed check
 * throws LabFileError, naming the profile's file, the entry's line and the field.
 */
#include "ntsim/lab/LabDefinition.h"

#include "platform/lab/LabFileError.h"
#include "platform/text/AsciiCase.h"

namespace ntsim::lab {

// Linear scan with a case-insensitive name match, so "srv1" finds the profile of "SRV1"; the first
// match wins and nullptr means no such computer.
const MachineProfile* LabDefinition::FindProfile(std::string_view computer) const {
    for (const MachineProfile& profile : profiles) {
        if (platform::EqualsIgnoreCase(profile.computer, computer)) {
            return &profile;
        }
    }
    return nullptr;
}

namespace {

// Every shared drive names a disk of the fabric and one of its partitions, and a file system it
// states itself is its partition's.
void CheckSharedDrives(const MachineProfile& profile, const platform::storage::FabricDef& fabric) {
    const std::vector<DriveDef>& drives = profile.storage.drives;
    for (std::size_t i = 0; i < drives.size(); ++i) {
        const DriveDef& drive = drives[i];
        // A drive with no fabric disk is a local drive and has nothing to check here.
        if (drive.fabricDisk.empty()) {
            continue;
        }
        // Fields count from 1 for people, so drives[0] is reported as "drive[1]." followed by the
        // field name.
        std::string field = "drive[" + std::to_string(i + 1) + "].";
        const platform::storage::FabricDiskDef* disk = fabric.FindDisk(drive.fabricDisk);
        if (disk == nullptr) {
            throw platform::lab::LabFileError(profile.file, drive.line, field + "fabric_disk",
                                              "expected the name of a [[disk]] of " + fabric.file +
                                                  ", found \"" + drive.fabricDisk + "\"");
        }
        // Partition numbers count from 1, so on a disk with two partitions 1 and 2 pass the check
        // and 3 throws.
        if (drive.fabricPartition > disk->partitions.size()) {
            throw platform::lab::LabFileError(profile.file, drive.line, field + "partition",
                                              "the disk \"" + disk->name + "\" has " +
                                                  std::to_string(disk->partitions.size()) + " partition(s)");
        }
        const std::string& fileSystem = disk->partitions[drive.fabricPartition - 1].fileSystem;
        // A file system is only compared when the profile states one itself.
        if (drive.fileSystemGiven && drive.fileSystem != fileSystem) {
            throw platform::lab::LabFileError(profile.file, drive.line, field + "file_system",
                                              "the partition on the disk \"" + disk->name + "\" holds \"" +
                                                  fileSystem + "\"; leave this out or write that");
        }
    }
}

// Loads one computer's machine.toml from its folder, with the computer's domain in the name
// directory as the membership default, then applies the cross-file checks.
MachineProfile LoadCheckedProfile(const LabLayout& layout, const platform::lab::LabNetwork& network,
                                  const platform::lab::ComputerDef& computer,
                                  const platform::storage::FabricDef& fabric) {
    MachineProfile profile =
        LoadMachineProfile(layout.MachineFile(computer.name), computer.name, computer.domain);
    CheckSharedDrives(profile, fabric);
    for (const AdapterDef& adapter : profile.adapters) {
        // Adapters without a segment are not checked; a named segment must exist in network.toml.
        if (!adapter.segment.empty() && network.FindSegment(adapter.segment) == nullptr) {
            throw platform::lab::LabFileError(profile.file, adapter.line,
                                              "adapter \"" + adapter.name + "\".segment",
                                              "expected the name of a [[segment]] of " + network.file +
                                                  ", found \"" + adapter.segment + "\"");
        }
    }
    return profile;
}

} // namespace

MachineProfile LoadComputerProfile(const LabLayout& layout, const platform::lab::LabNetwork& network,
                                   const platform::lab::ComputerDef& computer) {
    // The fabric is read anew on each call, unlike LoadLab, which reads it once for all computers.
    return LoadCheckedProfile(layout, network, computer, platform::storage::LoadFabric(layout.Folder()));
}

LabDefinition LoadLab(const std::filesystem::path& labFolder) {
    LabLayout layout(labFolder);
    platform::lab::LabNetwork network = platform::lab::LoadLabNetwork(layout.NetworkFile());
    platform::storage::FabricDef fabric = platform::storage::LoadFabric(layout.Folder());
    std::vector<MachineProfile> profiles;
    // Profiles are loaded in the order of network.computers, and the first computer that fails
    // aborts the whole load.
    for (const platform::lab::ComputerDef& computer : network.computers) {
        profiles.push_back(LoadCheckedProfile(layout, network, computer, fabric));
    }
    return LabDefinition{std::move(layout), std::move(network), std::move(profiles), std::move(fabric)};
}

} // namespace ntsim::lab
