#pragma once
// The hardware of a simulated computer as its machine profile states it, the way a person
// describes a server: the system board's name, the PCI functions with their slots, the EISA
// slots, the ROM's machine name and the two drivers that read them. The simulated devices of the
// computer's processes are built from it (platform/devices/HardwareImages.h), and the lab loader
// reads the same tables to check a profile and to build the computer's EISA registry data.
//
// Tables of machine.toml: [machine], [[pci]], [[bridge]], [eisa], [rom], [health]. Every field
// is optional; what is left out is the hardware of a certified server (DefaultHardware()).
#include "platform/lab/TableReader.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::devices {

// How the PCI detection driver "\\.\NetDTect" is there.
enum class DetectionDriver {
    Running,  // always
    OnDemand, // once the computer's "NetDetect" service runs (a demand-start kernel driver)
    Absent,   // never
};

// The slot value the health driver gives for an address it does not know.
inline constexpr BYTE kUnknownSlot = 255;

// One PCI function: a device's function or a PCI-to-PCI bridge ([[bridge]]).
struct PciFunctionDef {
    BYTE bus = 0;
    BYTE device = 0;   // 0 to 31
    BYTE function = 0; // 0 to 7
    WORD vendor = 0;
    WORD deviceId = 0;
    WORD subsystemVendor = 0;
    WORD subsystem = 0;
    BYTE baseClass = 0;
    BYTE subClass = 0;
    bool bridge = false;      // a PCI-to-PCI bridge: base class 6, subclass 4, bridge header layout
    BYTE secondaryBus = 0;    // bridges: the bus behind it
    BYTE slot = kUnknownSlot; // the chassis slot the health driver reports; 0 on the system board
    std::size_t line = 0;
};

// One EISA slot after the system board (slot 0).
struct EisaSlotDef {
    std::string boardId; // seven characters, "VLT2100"; "" for an empty slot
};

struct HardwareProfile {
    // [machine]
    std::string board; // the system board's text in the EISA configuration data
    DetectionDriver detectionDriver = DetectionDriver::OnDemand;

    // [eisa]
    bool eisaAdapterKey = true;        // Hardware\Description\System\EisaAdapter\0 exists
    bool eisaConfigurationData = true; // with its "Configuration Data" value
    std::vector<EisaSlotDef> eisaSlots;
    std::optional<std::vector<BYTE>> eisaRaw; // the value's exact bytes instead

    // [rom]
    std::optional<std::string> romName;      // the machine name entry of the identification table
    std::string romSignature = "!SIT";       // "" for no identification table
    DWORD romTableOffset = 0xE000;           // where the table lies in the 64 KB from 0xF0000
    std::optional<std::vector<BYTE>> romRaw; // the ROM's first bytes instead (the rest zero)

    // [health]
    bool healthInstalled = true; // "\\.\VltHlth" exists
    bool healthRomRead = true;   // it answers the ROM read
    bool healthSlotQuery = true; // it answers the slot query

    // [[pci]] and [[bridge]], in the order given
    std::vector<PciFunctionDef> functions;

    const PciFunctionDef* FindFunction(BYTE bus, BYTE device, BYTE function) const;
};

// The hardware of a profile without any of these tables: a certified server.
HardwareProfile DefaultHardware();

// Reads the hardware tables of a machine.toml (marking them as read in `root`) and checks that
// the hardware could exist; throws platform::lab::LabFileError naming the field.
HardwareProfile ReadHardwareProfile(platform::lab::TableReader& root);

// The hardware of the computer this process runs on, read from its machine.toml once (again
// when the process moves to another lab or computer); null without a lab or when the profile
// cannot be read.
std::shared_ptr<const HardwareProfile> OwnHardware();

} // namespace platform::devices
