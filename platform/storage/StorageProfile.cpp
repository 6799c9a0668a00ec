/*
 * Reads the [[storage_port]] and [[drive]] tables of a machine profile into a StorageProfile. Each
 * port is read with its devices and checked for units that share an address. Each drive is then
 * read and checked against the ports read before it, which is why ports come first. Every refusal
 * throws through the reader's FailAt or a LabFileError naming the field. The two Find methods
 * search linearly, and OwnStorage hands out the profile of the process's own computer.
 */
#include "platform/storage/StorageProfile.h"

#include "platform/lab/OwnMachineProfile.h"
#include "platform/lab/PrintableText.h"
#include "platform/text/AsciiCase.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace platform::storage {

using platform::lab::LabFileError;
using platform::lab::OptionalPrintableText;
using platform::lab::TableReader;

namespace {

constexpr std::size_t kMaxRevisionText = 4096;
constexpr std::int64_t kMaxBuses = 8;
constexpr DWORD kMaxUnitsPerBus = 255; // SCSI_BUS_DATA counts them in a byte
// The largest accepted mask, 4095, asks for 4096-byte alignment.
constexpr std::int64_t kMaxAlignmentMask = 4095;

DriveDef ReadDrive(TableReader& reader) {
    DriveDef drive;
    drive.line = reader.Line();
    std::string letter = reader.RequireString("letter");
    // The letter must be one ASCII letter in either case, and Z is refused because it belongs to
    // the host file system.
    if (letter.size() != 1 || !std::isalpha(static_cast<unsigned char>(letter[0])) ||
        platform::FoldCase(letter[0]) == 'Z') {
        reader.FailAt("letter",
                      "expected one drive letter from A to Y (Z is the host file system), found \"" + letter +
                          "\"");
    }
    // The letter is stored folded, as FindDrive folds its argument, so "d" and "D" name one drive.
    drive.letter = platform::FoldCase(letter[0]);
    drive.type = reader
                     .OptionalChoice<DriveType>("type", {{"fixed", DriveType::Fixed},
                                                         {"removable", DriveType::Removable},
                                                         {"cdrom", DriveType::CdRom},
                                                         {"remote", DriveType::Remote},
                                                         {"ramdisk", DriveType::RamDisk}})
                     .value_or(DriveType::Fixed);
    // This is recorded separately because OptionalPrintableText gives "NTFS" when the field is
    // absent, so the text alone cannot tell a given "NTFS" from the default.
    drive.fileSystemGiven = reader.OptionalNode("file_system") != nullptr;
    drive.fileSystem = OptionalPrintableText(reader, "file_system", 15, "NTFS");
    drive.label = OptionalPrintableText(reader, "label", 32, "");
    drive.fabricDisk = reader.OptionalString("fabric_disk").value_or("");
    // Only a given partition demands fabric_disk; otherwise fabricPartition keeps its default of
    // 1.
    if (std::optional<std::int64_t> partition = reader.OptionalInteger("partition", 1, 4)) {
        if (drive.fabricDisk.empty()) {
            reader.FailAt("partition", "a partition of a shared disk needs fabric_disk");
        }
        drive.fabricPartition = static_cast<DWORD>(*partition);
    }
    // Only the range is checked here; ReadStorageProfile checks the index against the number of
    // ports it read.
    if (std::optional<std::int64_t> port = reader.OptionalInteger("port", 0, 255)) {
        drive.port = static_cast<DWORD>(*port);
    }
    // A drive on a shared disk must be fixed, so any other given type is refused.
    if (!drive.fabricDisk.empty() && drive.type != DriveType::Fixed) {
        reader.FailAt("type", "a drive on a shared disk is \"fixed\"");
    }
    reader.Finish();
    return drive;
}

// "major.minor", each a signed 16-bit number; "" for a driver that does not answer the request.
std::optional<std::pair<SHORT, SHORT>> ReadDriverVersion(TableReader& reader) {
    // An absent field counts as "2.4". A given "" yields no version, which AnswerFcmp refuses with
    // ERROR_INVALID_FUNCTION.
    std::string text = reader.OptionalString("driver_version").value_or("2.4");
    if (text.empty()) {
        return std::nullopt;
    }
    int major = 0, minor = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no leading blank or plus sign and reports int overflow through ec, so those
    // fail here. Example: "2.4" gives (2, 4), while "2." and "2.4x" fail because the minor number
    // must run to the end.
    auto first = std::from_chars(text.data(), end, major);
    bool ok = first.ec == std::errc() && first.ptr < end && *first.ptr == '.';
    if (ok) {
        auto second = std::from_chars(first.ptr + 1, end, minor);
        ok = second.ec == std::errc() && second.ptr == end;
    }
    if (!ok || major < -32768 || major > 32767 || minor < -32768 || minor > 32767) {
        reader.FailAt(
            "driver_version",
            "expected \"major.minor\" with numbers from -32768 to 32767 such as \"2.4\", or \"\" for "
            "a driver that does not tell its version, found \"" +
                text + "\"");
    }
    return std::pair<SHORT, SHORT>{static_cast<SHORT>(major), static_cast<SHORT>(minor)};
}

ScsiDeviceDef ReadDevice(TableReader& reader, const StoragePortDef& port) {
    ScsiDeviceDef device;
    device.line = reader.Line();
    // The bus range uses port.buses, so ReadPort must read buses before it reads the devices.
    device.bus = static_cast<BYTE>(reader.OptionalInteger("bus", 0, port.buses - 1).value_or(0));
    device.target = static_cast<BYTE>(reader.RequireInteger("target", 0, 255));
    device.lun = static_cast<BYTE>(reader.OptionalInteger("lun", 0, 255).value_or(0));
    // The upper bound keeps lun + luns - 1 at or below 255; with lun 250, luns may be 1 to 6.
    device.luns = static_cast<DWORD>(reader.OptionalInteger("luns", 1, 256 - device.lun).value_or(1));
    device.type =
        reader
            .OptionalChoice<ScsiDeviceType>("type", {{"disk", ScsiDeviceType::Disk},
                                                     {"array_controller", ScsiDeviceType::ArrayController},
                                                     {"processor", ScsiDeviceType::Processor}})
            .value_or(ScsiDeviceType::Disk);
    bool controller = device.type == ScsiDeviceType::ArrayController;
    device.vendor = OptionalPrintableText(reader, "vendor", 8, "VELTRA");
    device.product =
        OptionalPrintableText(reader, "product", 16, controller ? "ARRAY CONTROLLER" : "FA DISK");
    device.revision = OptionalPrintableText(reader, "revision", 4, "0100");
    // Only a disk is claimed by default.
    device.claimed = reader.OptionalBool("claimed").value_or(device.type == ScsiDeviceType::Disk);
    if (controller) {
        device.boxProduct = OptionalPrintableText(reader, "box_product", 15, "");
        device.boxPresent = reader.OptionalBool("box_present").value_or(true);
        // The default status 0 is SCSISTAT_GOOD.
        device.scsiStatus = static_cast<BYTE>(reader.OptionalInteger("scsi_status", 0, 255).value_or(0));
    }
    reader.Finish(); // box fields on another type are refused here
    return device;
}

// Two units at one address, or more units on a bus than its record can count.
void CheckBuses(const StoragePortDef& port, TableReader& reader) {
    // Indexing by device.bus stays in range because ReadDevice limited bus to port.buses - 1.
    std::vector<DWORD> unitsPerBus(port.buses, 0);
    for (std::size_t i = 0; i < port.devices.size(); ++i) {
        const ScsiDeviceDef& device = port.devices[i];
        // The error carries the device's own line, not the port's.
        auto fail = [&](const std::string& problem) {
            throw LabFileError(reader.File(), device.line, reader.FieldName("device"), problem);
        };
        // Each device is compared with those before it. Their unit ranges [lun, lun + luns) on one
        // bus and target overlap when each starts before the other ends. Example: lun 0 with luns
        // 4 and lun 3 with luns 1 overlap, since 3 < 4 and 0 < 4.
        for (std::size_t j = 0; j < i; ++j) {
            const ScsiDeviceDef& other = port.devices[j];
            if (other.bus == device.bus && other.target == device.target &&
                device.lun < other.lun + other.luns && other.lun < device.lun + device.luns) {
                fail("bus " + std::to_string(device.bus) + " target " + std::to_string(device.target) +
                     ": a logical unit is given twice");
            }
        }
        // This is a running total per bus, so the limit is hit by whichever device pushes the bus
        // past 255 units.
        unitsPerBus[device.bus] += device.luns;
        if (unitsPerBus[device.bus] > kMaxUnitsPerBus) {
            fail("bus " + std::to_string(device.bus) + " has more than " + std::to_string(kMaxUnitsPerBus) +
                 " logical units");
        }
    }
}

StoragePortDef ReadPort(TableReader& reader, const std::vector<StoragePortDef>& earlier) {
    StoragePortDef port;
    port.line = reader.Line();
    port.kind = reader
                    .OptionalChoice<PortKind>(
                        "kind", {{"fibre_array", PortKind::FibreArray}, {"scsi", PortKind::Scsi}})
                    .value_or(PortKind::FibreArray);
    // The default number counts the earlier ports of the same kind: after two fibre_array ports, a
    // third one defaults to 2.
    DWORD sameKind =
        static_cast<DWORD>(std::count_if(earlier.begin(), earlier.end(), [&](const StoragePortDef& other) {
            return other.kind == port.kind;
        }));
    port.number = static_cast<DWORD>(reader.OptionalInteger("number", 0, 99).value_or(sameKind));
    // This check also catches a default that repeats an explicit number. Example: a port numbered
    // 1, then a second port of that kind with no number, which defaults to 1.
    for (const StoragePortDef& other : earlier) {
        if (other.kind == port.kind && other.number == port.number) {
            reader.FailAt("number",
                          "the port " + std::to_string(port.number) + " of this kind is given twice");
        }
    }
    // The driver defaults to fcmp on a fibre_array port and to none on a scsi port; a given driver
    // overrides the default for either kind.
    port.miniport =
        reader
            .OptionalChoice<MiniportDriver>("miniport", {{"fcmp", MiniportDriver::Fcmp},
                                                         {"lp6000", MiniportDriver::Lp6000},
                                                         {"none", MiniportDriver::None}})
            .value_or(port.kind == PortKind::FibreArray ? MiniportDriver::Fcmp : MiniportDriver::None);
    // A port with another driver keeps probe true and no driverVersion; AnswerMiniport consults
    // them only for an fcmp port.
    if (port.miniport == MiniportDriver::Fcmp) {
        port.probe = reader.OptionalBool("probe").value_or(true);
        port.driverVersion = ReadDriverVersion(reader);
    }
    if (port.miniport == MiniportDriver::Lp6000) {
        port.revision = OptionalPrintableText(reader, "revision", kMaxRevisionText, "1.30a1");
    }
    std::int64_t mask = reader.OptionalInteger("alignment_mask", 0, kMaxAlignmentMask).value_or(3);
    // A mask of the form 2^k - 1 shares no bit with mask + 1. Example: 7 & 8 is 0 and passes,
    // while 6 & 7 is 6 and fails.
    if ((mask & (mask + 1)) != 0) {
        reader.FailAt("alignment_mask", "expected one less than a power of two (0, 1, 3, 7, ...), found " +
                                            std::to_string(mask));
    }
    port.alignmentMask = static_cast<DWORD>(mask);
    port.buses = static_cast<BYTE>(reader.OptionalInteger("buses", 1, kMaxBuses).value_or(1));
    port.initiatorId = static_cast<BYTE>(reader.OptionalInteger("initiator_id", 0, 255).value_or(7));
    for (TableReader& device : reader.OptionalTableArray("device")) {
        port.devices.push_back(ReadDevice(device, port));
    }
    // The check needs the whole device list, so it runs only after every device has been read.
    CheckBuses(port, reader);
    reader.Finish(); // fields of another miniport driver are refused here
    return port;
}

} // namespace

const DriveDef* StorageProfile::FindDrive(char letter) const {
    // The first match is the only one, since ReadStorageProfile refuses a repeated letter.
    for (const DriveDef& drive : drives) {
        if (drive.letter == platform::FoldCase(letter)) {
            return &drive;
        }
    }
    return nullptr;
}

const StoragePortDef* StorageProfile::FindPort(PortKind kind, DWORD number) const {
    // Kind and number identify at most one port, because ReadPort refuses repeats.
    for (const StoragePortDef& port : ports) {
        if (port.kind == kind && port.number == number) {
            return &port;
        }
    }
    return nullptr;
}

StorageProfile ReadStorageProfile(TableReader& root) {
    StorageProfile profile;
    // Each port is checked against the ports before it. The drives are checked afterwards against
    // the final port count.
    for (TableReader& reader : root.OptionalTableArray("storage_port")) {
        profile.ports.push_back(ReadPort(reader, profile.ports));
    }
    for (TableReader& reader : root.OptionalTableArray("drive")) {
        DriveDef drive = ReadDrive(reader);
        // Looking up the drives read so far catches a repeated letter in either case, since both
        // sides are folded.
        if (profile.FindDrive(drive.letter) != nullptr) {
            reader.FailAt("letter", std::string("drive ") + drive.letter + ": is given twice");
        }
        // port is an index into the ports list, not a port number; with two ports, only 0 and 1
        // pass.
        if (drive.port && *drive.port >= profile.ports.size()) {
            reader.FailAt("port", "expected the index of one of the computer's " +
                                      std::to_string(profile.ports.size()) +
                                      " [[storage_port]] entries, from 0");
        }
        // A shared drive that names no port goes through the first port, index 0.
        if (!drive.fabricDisk.empty() && !drive.port) {
            if (profile.ports.empty()) {
                reader.FailAt("fabric_disk",
                              "a shared disk is reached through a [[storage_port]]; the computer "
                              "has none");
            }
            drive.port = 0;
        }
        profile.drives.push_back(std::move(drive));
    }
    if (profile.drives.empty()) {
        // This adds the DriveDef defaults: letter C, fixed, NTFS.
        profile.drives.push_back(DriveDef{});
    }
    return profile;
}

std::shared_ptr<const StorageProfile> OwnStorage() {
    return platform::lab::OwnProfilePart<StorageProfile, &ReadStorageProfile>();
}

} // namespace platform::storage
