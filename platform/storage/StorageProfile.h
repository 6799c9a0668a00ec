#pragma once
// The storage of a simulated computer as its machine profile states it: its drives ([[drive]])
// and its storage ports ([[storage_port]], each with its miniport driver's answers and the SCSI
// devices on its buses, [[storage_port.device]]). The drive functions and the storage devices
// of the computer's processes are built from it, and the lab loader reads the same tables to
// check a profile.
#include "platform/lab/TableReader.h"
#include "platform/win32/WinTypes.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::storage {

enum class DriveType { Fixed, Removable, CdRom, Remote, RamDisk };

struct DriveDef {
    char letter = 'C'; // upper case, not the host drive Z
    DriveType type = DriveType::Fixed;
    std::string fileSystem = "NTFS"; // a shared drive: its partition's, from the fabric
    std::string label;
    std::string fabricDisk;       // the shared disk behind it ("" for a local drive)
    DWORD fabricPartition = 1;    // the partition of that disk, counting from 1
    std::optional<DWORD> port;    // the storage port the disk is behind (index into ports)
    bool fileSystemGiven = false; // the profile named the file system itself
    std::size_t line = 0;
};

enum class PortKind {
    FibreArray, // "\\.\FibreArray%d:0"
    Scsi,       // "\\.\scsi%d:"
};

// The miniport driver of a port: which SRB_IO_CONTROL signature it answers.
enum class MiniportDriver { None, Fcmp, Lp6000 };

enum class ScsiDeviceType { Disk, ArrayController, Processor };

// Logical units on a port's bus: `luns` units from `lun` on, all alike.
struct ScsiDeviceDef {
    BYTE bus = 0;
    BYTE target = 0;
    BYTE lun = 0;
    DWORD luns = 1;
    ScsiDeviceType type = ScsiDeviceType::Disk;
    std::string vendor;   // at most 8 characters
    std::string product;  // at most 16
    std::string revision; // at most 4; an array controller's firmware
    bool claimed = true;  // claimed by a class driver
    // An array controller's answer to the identify command.
    std::string boxProduct; // at most 15 characters
    bool boxPresent = true;
    BYTE scsiStatus = 0; // the status it ends the identify command with
    std::size_t line = 0;
};

struct StoragePortDef {
    PortKind kind = PortKind::FibreArray;
    DWORD number = 0;
    MiniportDriver miniport = MiniportDriver::Fcmp;
    bool probe = true;                                    // it answers the FCM&P controller probe
    std::optional<std::pair<SHORT, SHORT>> driverVersion; // the FCM&P version (major, minor)
    std::optional<std::string> revision;                  // the LP6000 revision text
    DWORD alignmentMask = 3;
    BYTE buses = 1;
    BYTE initiatorId = 7;
    std::vector<ScsiDeviceDef> devices;
    std::size_t line = 0;
};

struct StorageProfile {
    std::vector<DriveDef> drives; // never empty: C is there by default
    std::vector<StoragePortDef> ports;

    const DriveDef* FindDrive(char letter) const;
    // The port "\\.\FibreArray<n>:0" or "\\.\scsi<n>:" opens; null when there is none.
    const StoragePortDef* FindPort(PortKind kind, DWORD number) const;
};

// Reads [[drive]] and [[storage_port]] of a machine.toml (marking them as read in `root`) and
// checks them against each other; throws platform::lab::LabFileError naming the field. Whether a
// shared drive's disk and partition exist is the fabric's business (FabricDefinition.h).
StorageProfile ReadStorageProfile(platform::lab::TableReader& root);

// The storage of the computer this process runs on, read from its machine.toml once (again when
// the process moves to another lab or computer); null without a lab or when the profile cannot be
// read.
std::shared_ptr<const StorageProfile> OwnStorage();

} // namespace platform::storage
