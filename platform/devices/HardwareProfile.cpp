/*
 * Reads the hardware part of a computer's profile into a HardwareProfile. ReadHardwareProfile
 * starts from DefaultHardware and lets the optional tables [machine], [eisa], [rom] and [health]
 * change single fields. The arrays [[pci]] and [[bridge]], when either is present, replace the
 * default PCI functions as a whole. Each reader stops at the first wrong field through FailAt or
 * LabFileError, and CheckPciTopology then checks the finished function list. OwnHardware hands
 * ReadHardwareProfile to OwnProfilePart to get the profile of the computer the process runs on.
 */
#include "platform/devices/HardwareProfile.h"

#include "platform/devices/EisaId.h"
#include "platform/lab/OwnMachineProfile.h"
#include "platform/lab/PrintableText.h"

#include <algorithm>

namespace platform::devices {

using platform::lab::IsPrintableAscii;
using platform::lab::LabFileError;
using platform::lab::OptionalPrintableText;
using platform::lab::TableReader;

namespace {

constexpr BYTE kBridgeClass = 6;
constexpr BYTE kPciToPciSubclass = 4;
constexpr std::size_t kMaxBoardText = 255;
constexpr std::size_t kMaxRomName = 254; // with its NUL, the most one entry's length byte can give
constexpr std::size_t kRomSize = 65536;  // 0xF0000 to 0xFFFFF
constexpr std::size_t kMaxEisaSlots = 15;
constexpr std::size_t kMaxEisaBytes = 65536;

// 0 to 254, "embedded" (0) or "unknown" (not known to the health driver).
BYTE ReadSlot(TableReader& reader) {
    // No key means the slot is unknown, and only the two words are taken as strings. Any other
    // value, including other words, goes to RequireInteger's range check. That range stops short
    // of kUnknownSlot, so a number never reads as unknown.
    const toml::node* node = reader.OptionalNode("slot");
    if (node == nullptr) {
        return kUnknownSlot;
    }
    if (const toml::value<std::string>* word = node->as_string()) {
        if (word->get() == "embedded") {
            return 0;
        }
        if (word->get() == "unknown") {
            return kUnknownSlot;
        }
    }
    return static_cast<BYTE>(reader.RequireInteger("slot", 0, kUnknownSlot - 1));
}

PciFunctionDef ReadAddress(TableReader& reader) {
    PciFunctionDef def;
    // The table's line is kept so CheckPciTopology can point at this entry once all tables are
    // read.
    def.line = reader.Line();
    def.bus = static_cast<BYTE>(reader.RequireInteger("bus", 0, 255));
    // The ranges match the five device bits and three function bits of a PCI slot word.
    def.device = static_cast<BYTE>(reader.RequireInteger("device", 0, 31));
    def.function = static_cast<BYTE>(reader.OptionalInteger("function", 0, 7).value_or(0));
    return def;
}

PciFunctionDef ReadPciFunction(TableReader& reader) {
    PciFunctionDef def = ReadAddress(reader);
    // 0xFFFF is left out because an absent function reads as vendor 0xFFFF.
    def.vendor = static_cast<WORD>(reader.RequireInteger("vendor", 0, 0xFFFE));
    def.deviceId = static_cast<WORD>(reader.RequireInteger("device_id", 0, 0xFFFF));
    // Without its own key, the subsystem vendor repeats the vendor.
    def.subsystemVendor =
        static_cast<WORD>(reader.OptionalInteger("subsystem_vendor", 0, 0xFFFF).value_or(def.vendor));
    def.subsystem = static_cast<WORD>(reader.OptionalInteger("subsystem", 0, 0xFFFF).value_or(0));
    def.baseClass = static_cast<BYTE>(reader.RequireInteger("class", 0, 255));
    def.subClass = static_cast<BYTE>(reader.OptionalInteger("subclass", 0, 255).value_or(0));
    // Class 6 with subclass 4 is rejected here because it needs the secondary bus that only
    // [[bridge]] reads.
    if (def.baseClass == kBridgeClass && def.subClass == kPciToPciSubclass) {
        reader.FailAt("subclass", "a PCI-to-PCI bridge is written as a [[bridge]] with its secondary_bus");
    }
    def.slot = ReadSlot(reader);
    reader.Finish();
    return def;
}

PciFunctionDef ReadBridge(TableReader& reader) {
    PciFunctionDef def = ReadAddress(reader);
    def.bridge = true;
    // Unlike [[pci]], vendor and device id may be left out here, and class and subclass are fixed.
    def.vendor = static_cast<WORD>(reader.OptionalInteger("vendor", 0, 0xFFFE).value_or(0x1011));
    def.deviceId = static_cast<WORD>(reader.OptionalInteger("device_id", 0, 0xFFFF).value_or(0x0024));
    def.subsystemVendor = def.vendor;
    def.baseClass = kBridgeClass;
    def.subClass = kPciToPciSubclass;
    def.secondaryBus = static_cast<BYTE>(reader.RequireInteger("secondary_bus", 1, 255));
    // The range above already keeps bus 0 out; this check stops a bridge from leading back to its
    // own bus.
    if (def.secondaryBus == def.bus) {
        reader.FailAt("secondary_bus",
                      "expected a bus other than the bridge's own bus " + std::to_string(def.bus));
    }
    def.slot = ReadSlot(reader);
    reader.Finish();
    return def;
}

std::string AddressText(const PciFunctionDef& def) {
    return "bus " + std::to_string(def.bus) + " device " + std::to_string(def.device) + " function " +
           std::to_string(def.function);
}

// What real PCI hardware cannot be: two functions at one address, a function n > 0 without the
// functions before it (the scan would never reach it), a bus no bridge leads to, two bridges to
// one bus.
void CheckPciTopology(const HardwareProfile& profile, const TableReader& root) {
    const std::vector<PciFunctionDef>& all = profile.functions;
    // Each entry is checked against earlier entries only, so a clash is reported at the later
    // entry's line, with [[pci]] entries ahead of [[bridge]] entries.
    for (std::size_t i = 0; i < all.size(); ++i) {
        const PciFunctionDef& def = all[i];
        auto fail = [&](const std::string& problem) {
            throw LabFileError(root.File(), def.line, def.bridge ? "bridge" : "pci", problem);
        };
        for (std::size_t j = 0; j < i; ++j) {
            if (all[j].bus == def.bus && all[j].device == def.device && all[j].function == def.function) {
                fail(AddressText(def) + " is given twice");
            }
            if (def.bridge && all[j].bridge && all[j].secondaryBus == def.secondaryBus) {
                fail("two bridges lead to bus " + std::to_string(def.secondaryBus));
            }
        }
        // The lower function may sit anywhere in the list: function 2 needs function 1 to exist,
        // not to come first.
        if (def.function > 0 && profile.FindFunction(def.bus, def.device, def.function - 1) == nullptr) {
            fail(AddressText(def) + " needs function " + std::to_string(def.function - 1) +
                 " of its device (a device's functions are found in order)");
        }
        // Bus 0 needs no bridge. Any other bus needs some bridge whose secondary bus it is,
        // wherever that bridge sits in the list.
        if (def.bus != 0 && std::none_of(all.begin(), all.end(), [&](const PciFunctionDef& bridge) {
                return bridge.bridge && bridge.secondaryBus == def.bus;
            })) {
            fail(AddressText(def) + " lies on a bus no [[bridge]] leads to");
        }
    }
}

void ReadMachine(TableReader& reader, HardwareProfile& profile) {
    // Both fields fall back to what the profile already holds, so leaving a key out keeps the
    // default.
    profile.board = OptionalPrintableText(reader, "board", kMaxBoardText, profile.board);
    profile.detectionDriver =
        reader
            .OptionalChoice<DetectionDriver>("detection_driver", {{"running", DetectionDriver::Running},
                                                                  {"on_demand", DetectionDriver::OnDemand},
                                                                  {"absent", DetectionDriver::Absent}})
            .value_or(profile.detectionDriver);
    reader.Finish();
}

void ReadEisa(TableReader& reader, HardwareProfile& profile) {
    profile.eisaAdapterKey = reader.OptionalBool("adapter_key").value_or(true);
    profile.eisaConfigurationData = reader.OptionalBool("configuration_data").value_or(true);
    // Only a configuration_data written out as true clashes with adapter_key = false. If it is
    // left out, it is quietly turned off below.
    if (!profile.eisaAdapterKey && profile.eisaConfigurationData &&
        reader.OptionalNode("configuration_data")) {
        reader.FailAt("configuration_data",
                      "a value needs its key: set adapter_key = true or leave this out");
    }
    // For example, adapter_key = false with no configuration_data gives neither the key nor the
    // value.
    profile.eisaConfigurationData = profile.eisaConfigurationData && profile.eisaAdapterKey;
    std::vector<std::string> slots = reader.OptionalStringArray("slots");
    if (slots.size() > kMaxEisaSlots) {
        reader.FailAt("slots",
                      "expected at most " + std::to_string(kMaxEisaSlots) + " slots after the system board");
    }
    // An empty string stands for an empty slot and keeps its place, so slots follow their order in
    // the array.
    for (const std::string& id : slots) {
        if (!id.empty() && !IsEisaBoardId(id)) {
            reader.FailAt("slots", "expected board identifiers of three letters A to Z and four hexadecimal "
                                   "digits such as \"VLT2100\", or \"\" for an empty slot, found \"" +
                                       id + "\"");
        }
        profile.eisaSlots.push_back({id});
    }
    profile.eisaRaw = reader.OptionalHexBytes("raw", kMaxEisaBytes);
    reader.Finish();
}

void ReadRom(TableReader& reader, HardwareProfile& profile) {
    // Only a name key replaces the default ROM name; without one, the default name stays.
    if (reader.OptionalNode("name") != nullptr) {
        profile.romName = OptionalPrintableText(reader, "name", kMaxRomName, "");
    }
    profile.romSignature = reader.OptionalString("signature").value_or(profile.romSignature);
    if (!profile.romSignature.empty() &&
        (profile.romSignature.size() != 4 || !IsPrintableAscii(profile.romSignature))) {
        reader.FailAt("signature",
                      "expected four printable ASCII characters such as \"!SIT\", or \"\" for no "
                      "identification table");
    }
    // Signature, version entry, name entry, end entry: all within the 65535 bytes the ROM read
    // gives.
    std::size_t tableSize = 4 + 7 + (profile.romName ? profile.romName->size() + 3 : 0) + 2;
    // The upper bound leaves room for the whole table. With the default 11-character name the
    // table is 4 + 7 + 14 + 2 = 27 bytes, so table_offset may be at most 65536 - 1 - 27 = 65508,
    // and the table ends within the first 65535 bytes.
    profile.romTableOffset = static_cast<DWORD>(
        reader.OptionalInteger("table_offset", 0, static_cast<std::int64_t>(kRomSize - 1 - tableSize))
            .value_or(profile.romTableOffset));
    // Raw bytes are limited to 65535, so RomImage can copy them into its 65536-byte image.
    profile.romRaw = reader.OptionalHexBytes("raw", kRomSize - 1);
    reader.Finish();
}

void ReadHealth(TableReader& reader, HardwareProfile& profile) {
    // All three switches default to on when the table leaves them out.
    profile.healthInstalled = reader.OptionalBool("installed").value_or(true);
    profile.healthRomRead = reader.OptionalBool("rom_read").value_or(true);
    profile.healthSlotQuery = reader.OptionalBool("slot_query").value_or(true);
    reader.Finish();
}

// Builds a default function whose subsystem ids repeat its vendor and device ids; bus and function
// keep PciFunctionDef's defaults.
PciFunctionDef Function(BYTE device, WORD vendor, WORD deviceId, BYTE baseClass, BYTE subClass, BYTE slot) {
    PciFunctionDef def;
    def.device = device;
    def.vendor = vendor;
    def.deviceId = deviceId;
    def.subsystemVendor = vendor;
    def.subsystem = deviceId;
    def.baseClass = baseClass;
    def.subClass = subClass;
    def.slot = slot;
    return def;
}

} // namespace

// Returns the first match as a pointer into functions, which stays valid only until that vector is
// next changed.
const PciFunctionDef* HardwareProfile::FindFunction(BYTE bus, BYTE device, BYTE function) const {
    for (const PciFunctionDef& def : functions) {
        if (def.bus == bus && def.device == device && def.function == function) {
            return &def;
        }
    }
    return nullptr;
}

// The hardware a profile gets when it lists none: the board and ROM texts and five functions, two
// of them on the system board (slot 0) and three in slots 1 to 3.
HardwareProfile DefaultHardware() {
    HardwareProfile profile;
    profile.board = "VELTRA ARKON 6400 SYSTEM BOARD";
    profile.romName = "ARKON 6400 ";
    profile.functions = {
        Function(0, 0x8086, 0x7190, 0x06, 0x00, 0),  // host bridge, on the system board
        Function(7, 0x8086, 0x0482, 0x06, 0x02, 0),  // PCI-to-EISA bridge, on the system board
        Function(11, 0x10B7, 0x9000, 0x02, 0x00, 1), // network adapter
        Function(12, 0x10B7, 0x9000, 0x02, 0x00, 2), // network adapter
        Function(13, 0x1077, 0x2100, 0x02, 0x80, 3), // fibre channel host controller
    };
    return profile;
}

HardwareProfile ReadHardwareProfile(TableReader& root) {
    HardwareProfile profile = DefaultHardware();
    if (std::optional<TableReader> machine = root.OptionalTable("machine")) {
        ReadMachine(*machine, profile);
    }
    if (std::optional<TableReader> eisa = root.OptionalTable("eisa")) {
        ReadEisa(*eisa, profile);
    }
    if (std::optional<TableReader> rom = root.OptionalTable("rom")) {
        ReadRom(*rom, profile);
    }
    if (std::optional<TableReader> health = root.OptionalTable("health")) {
        ReadHealth(*health, profile);
    }
    std::vector<TableReader> pci = root.OptionalTableArray("pci");
    std::vector<TableReader> bridges = root.OptionalTableArray("bridge");
    // If either array is given, all defaults go, so a profile with only [[bridge]] entries has
    // bridges and nothing else.
    if (!pci.empty() || !bridges.empty()) {
        profile.functions.clear(); // the profile lists the computer's PCI hardware itself
        for (TableReader& reader : pci) {
            profile.functions.push_back(ReadPciFunction(reader));
        }
        for (TableReader& reader : bridges) {
            profile.functions.push_back(ReadBridge(reader));
        }
    }
    // This runs even when the defaults are kept. It comes after every table is read, so bridges
    // listed later still count for functions listed earlier.
    CheckPciTopology(profile, root);
    return profile;
}

std::shared_ptr<const HardwareProfile> OwnHardware() {
    // OpenDevice treats a null result as a computer without these devices and answers
    // ERROR_FILE_NOT_FOUND.
    return platform::lab::OwnProfilePart<HardwareProfile, &ReadHardwareProfile>();
}

} // namespace platform::devices
