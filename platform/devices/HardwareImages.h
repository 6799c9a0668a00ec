#pragma once
// The low-level images the simulated hardware answers with, built from a HardwareProfile: a PCI
// function's configuration space, the 64 KB of system ROM from 0xF0000 with its identification
// table, and the EISA "Configuration Data" registry value.
#include "platform/devices/HardwareProfile.h"

#include <array>
#include <vector>

namespace platform::devices {

inline constexpr DWORD kRomBase = 0xF0000;
inline constexpr std::size_t kRomSize = 0x10000;
inline constexpr std::size_t kConfigurationSpaceSize = 256;

// Type of the identification table's entries.
inline constexpr BYTE kRomEntryEnd = 0x00;
inline constexpr BYTE kRomEntryVersion = 0x01;
inline constexpr BYTE kRomEntryMachineName = 0x10;

// Sizes of the EISA configuration data's records.
inline constexpr std::size_t kEisaResourceHeaderSize = 32;
inline constexpr std::size_t kEisaSlotHeaderSize = 12;
inline constexpr std::size_t kEisaFunctionSize = 320;

// The configuration space of `function` (all 0xFF, vendor 0xFFFF, for an absent function).
std::array<BYTE, kConfigurationSpaceSize> ConfigurationSpace(const HardwareProfile& profile,
                                                             const PciFunctionDef* function);

// The ROM from 0xF0000 to 0xFFFFF.
std::vector<BYTE> RomImage(const HardwareProfile& profile);

// The "Configuration Data" of Hardware\Description\System\EisaAdapter\0: the resource header,
// then slot 0 (the system board, its function's type text "SYSTEM" followed by the board text)
// and the profile's slots, each occupied one with one function record.
std::vector<BYTE> EisaConfigurationData(const HardwareProfile& profile);

} // namespace platform::devices
