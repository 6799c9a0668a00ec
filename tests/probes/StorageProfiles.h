#pragma once
// Pieces of the machine profiles and storage fabrics of the storage tests' labs.
#include <string>
#include <utility>
#include <vector>

namespace storagetest {

// A fibre array port (driver version 2.4) whose array controller has firmware 2.10 and a
// Dornhelm FA200 behind it.
inline const std::string kFibreArrayPort = R"(
[[storage_port]]
kind = "fibre_array"
[[storage_port.device]]
target = 0
type = "array_controller"
revision = "2.10"
box_product = "DORNHELM FA200"
)";

// A shared disk of the fabric: one partition at 32256 of 1073709056 bytes.
struct FabricDisk {
    std::string name;
    std::string fileSystem = "NTFS";
    bool ignoresReservations = false;
};

// The signature of the fabric's disk number `n` (from 1).
inline unsigned DiskSignature(unsigned n) {
    return 0x5AFE0000u + n;
}

// fabric/disks.toml with `disks`, their signatures numbered from 1.
inline std::string FabricText(const std::vector<FabricDisk>& disks) {
    std::string fabric;
    unsigned n = 0;
    for (const FabricDisk& disk : disks) {
        fabric += "[[disk]]\nname = \"" + disk.name +
                  "\"\nsignature = " + std::to_string(DiskSignature(++n)) +
                  "\nignores_reservations = " + (disk.ignoresReservations ? "true" : "false") +
                  "\n[[disk.partition]]\noffset = 32256\nlength = 1073709056\nfile_system = \"" +
                  disk.fileSystem + "\"\n";
    }
    return fabric;
}

// [[drive]] entries: the local C: of the system root, then drives on fabric disks: {'E', "d1"} is
// E: on d1.
inline std::string DrivesOn(const std::vector<std::pair<char, std::string>>& drives) {
    std::string text = "[[drive]]\nletter = \"C\"\n";
    for (const auto& [letter, disk] : drives) {
        text += "[[drive]]\nletter = \"" + std::string(1, letter) + "\"\nfabric_disk = \"" + disk + "\"\n";
    }
    return text;
}

} // namespace storagetest
