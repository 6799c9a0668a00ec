// The certified server models of each cluster kit, their storage controllers and storage boxes,
// the display aliases and the network adapter models: configuration data, one row a line.
#include "agent/probes/machine/ModelTables.h"

#include "platform/devices/EisaId.h"

namespace agent::probes {
namespace {

using platform::devices::CompressEisaId;

// Storage controllers.
constexpr ControllerEntry kFibreHost{u"Veltra FC-2100 Fibre Channel Host Adapter", 0, 0x1077, 0x2100, 0};
// The EISA model carries no PCI vendor or device identifier (both 0) and is told apart by its
// compressed EISA board identifier; the PCI models leave boardId at 0.
constexpr ControllerEntry kEisaFibreHost{u"Veltra FC-2100E EISA Fibre Channel Host Adapter", 0, 0x0000,
                                         0x0000, CompressEisaId("VLT2100")};
// This is the only controller in the Orrin table's rows; the Tessel and Marden table uses the two
// Veltra adapters above.
constexpr ControllerEntry kEmulexHost{u"Emulex LightPulse LP8000 Fibre Channel Adapter", 0, 0x10DF, 0xF800,
                                      0};

// Storage boxes.
constexpr StorageBoxEntry kFibreArray100{u"DORNHELM FA100", u"Veltra Dornhelm FA100 Fibre Array", {0, 0}};
constexpr StorageBoxEntry kFibreArray200{u"DORNHELM FA200", u"Veltra Dornhelm FA200 Fibre Array", {0, 0}};
// Found by its inquiry texts (OrrinStorageVendor/Product), so it has no product identifier.
constexpr StorageBoxEntry kOrrinStorage{u"", u"Veltra Orrin RS2000 RAID Storage", {0, 0}};

// Builds a row with one controller and two box entries; every other entry stays value-initialised.
// So the first empty controller name ends the controller list after one entry, and the network
// adapter array stays empty.
constexpr ModelRow Row(std::u16string_view key, ControllerEntry controller,
                       std::array<StorageBoxEntry, 2> boxes) {
    ModelRow row{key, {}, {}, {}};
    row.controllers[0] = controller;
    row.storageBoxes[0] = boxes[0];
    row.storageBoxes[1] = boxes[1];
    return row;
}

// Each Tessel and Marden row lists both fibre arrays, which are found by their product
// identifiers.
constexpr std::array<StorageBoxEntry, 2> kFibreArrays{kFibreArray100, kFibreArray200};
// The Orrin box has an empty product identifier, so a product search ends at this first entry; the
// box is found through OrrinStorageVendor and OrrinStorageProduct instead.
constexpr std::array<StorageBoxEntry, 2> kOrrinBoxes{kOrrinStorage, StorageBoxEntry{}};

// Configurations Tessel and Marden.
constexpr std::array<ModelRow, 24> kTesselMardenModels{
    Row(u"Unsupport machine type.", kFibreHost, kFibreArrays),
    Row(u"VELTRA ARKON 2100", kEisaFibreHost, kFibreArrays),
    Row(u"VELTRA ARKON 2100 SYSTEM BOARD", kEisaFibreHost, kFibreArrays),
    Row(u"VELTRA ARKON 2200", kEisaFibreHost, kFibreArrays),
    Row(u"VELTRA ARKON 2200 SYSTEM BOARD", kEisaFibreHost, kFibreArrays),
    Row(u"VELTRA ARKON 4400 SYSTEM BOARD", kFibreHost, kFibreArrays),
    Row(u"VELTRA ARKON 4600", kFibreHost, kFibreArrays),
    Row(u"VELTRA ARKON 4600 SYSTEM BOARD", kFibreHost, kFibreArrays),
    Row(u"VELTRA ARKON 6400", kFibreHost, kFibreArrays),
    Row(u"VELTRA ARKON 6400 SYSTEM BOARD", kFibreHost, kFibreArrays),
    Row(u"VELTRA ARKON 6500 SYSTEM BOARD", kFibreHost, kFibreArrays),
    Row(u"VELTRA ARKON 8800 SYSTEM BOARD", kFibreHost, kFibreArrays),
    Row(u"VELTRA KESTREL SYSTEM BOARD", kFibreHost, kFibreArrays),
    Row(u"VELTRA TORVAN 300", kEisaFibreHost, kFibreArrays),
    Row(u"VELTRA TORVAN 300 SYSTEM BOARD", kEisaFibreHost, kFibreArrays),
    Row(u"VELTRA TORVAN 500 SYSTEM BOARD", kFibreHost, kFibreArrays),
    Row(u"VELTRA TORVAN 700", kFibreHost, kFibreArrays),
    Row(u"VELTRA TORVAN 700 SYSTEM BOARD", kFibreHost, kFibreArrays),
    Row(u"VELTRA TORVAN 900 SYSTEM BOARD", kFibreHost, kFibreArrays),
    Row(u"VELTRA MERLIN SYSTEM BOARD", kFibreHost, kFibreArrays),
    Row(u"VELTRA HALDEN 50 SYSTEM BOARD", kFibreHost, kFibreArrays),
    Row(u"VELTRA HALDEN 70", kFibreHost, kFibreArrays),
    Row(u"VELTRA HALDEN 70 SYSTEM BOARD", kFibreHost, kFibreArrays),
    Row(u"VELTRA HALDEN 90 SYSTEM BOARD", kFibreHost, kFibreArrays),
};

// Configuration Orrin.
constexpr std::array<ModelRow, 12> kOrrinModels{
    Row(u"Unsupport machine type.", kEmulexHost, kOrrinBoxes),
    Row(u"VELTRA ARKON 4600", kEmulexHost, kOrrinBoxes),
    Row(u"VELTRA ARKON 4600 SYSTEM BOARD", kEmulexHost, kOrrinBoxes),
    Row(u"VELTRA ARKON 6400", kEmulexHost, kOrrinBoxes),
    Row(u"VELTRA ARKON 6400 SYSTEM BOARD", kEmulexHost, kOrrinBoxes),
    Row(u"VELTRA ARKON 6500 SYSTEM BOARD", kEmulexHost, kOrrinBoxes),
    Row(u"VELTRA ARKON 8800 SYSTEM BOARD", kEmulexHost, kOrrinBoxes),
    Row(u"VELTRA KESTREL SYSTEM BOARD", kEmulexHost, kOrrinBoxes),
    Row(u"VELTRA TORVAN 700 SYSTEM BOARD", kEmulexHost, kOrrinBoxes),
    Row(u"VELTRA TORVAN 900 SYSTEM BOARD", kEmulexHost, kOrrinBoxes),
    Row(u"VELTRA MERLIN SYSTEM BOARD", kEmulexHost, kOrrinBoxes),
    Row(u"VELTRA HALDEN 90 SYSTEM BOARD", kEmulexHost, kOrrinBoxes),
};

// Two boards report their development code name.
constexpr std::array<DisplayAlias, 2> kDisplayAliases{{
    {u"VELTRA KESTREL SYSTEM BOARD", u"VELTRA ARKON 8900 SYSTEM BOARD"},
    {u"VELTRA MERLIN SYSTEM BOARD", u"VELTRA TORVAN 1100 SYSTEM BOARD"},
}};

// This constant is shared by the adapter row below and FibreChannelHostDeviceId, so the matched
// row and the identifier kept out of reports stay equal; kFibreHost spells the same value
// separately.
constexpr WORD kFibreChannelHostDeviceId = 0x2100;

// The table holds seventeen models and a terminating row with an empty name; the rows marked by
// subsystem hold a subsystem identifier in deviceId rather than a device identifier.
constexpr std::array<AdapterModel, 18> kAdapterModels{{
    {0x10B7, 0x9000, u"3Com EtherLink XL PCI Adapter"},
    {0x10B7, 0x9050, u"3Com Fast EtherLink XL PCI Adapter"},
    {0x10B7, 0x9055, u"3Com Fast EtherLink XL 10/100 PCI Adapter"},
    {0x10B7, 0x9200, u"3Com EtherLink 10/100 PCI Adapter"},
    {0x8086, 0x1229, u"Intel EtherExpress PRO/100 Adapter"},
    {0x8086, 0x1209, u"Intel PRO/100 Server Adapter"},
    {0x1011, 0x0009, u"DEC 21140 Fast Ethernet Adapter"},
    {0x1011, 0xB0BB, u"Veltra NC3120 Embedded 10/100 Controller"}, // by subsystem
    {0x1011, 0xB0BC, u"Veltra NC3121 Dual Port 10/100 Adapter"},   // by subsystem
    {0x0E11, 0xAE32, u"Compaq Netelligent 10/100 TX Adapter"},
    {0x0E11, 0xAE34, u"Compaq Netelligent 10 T Adapter"},
    {0x1148, 0x4000, u"SysKonnect SK-9841 Gigabit Adapter"},
    {0x1022, 0x2000, u"AMD PCnet Fast Adapter"},
    {0x10B8, 0x0005, u"SMC EtherPower II 10/100 Adapter"},
    {0x1259, 0x2560, u"Allied Telesyn AT-2560 Adapter"},
    {0x1077, kFibreChannelHostDeviceId, u"Veltra FC-2100 Fibre Channel Host Adapter"},
    {0x1011, 0xB0C0, u"Veltra NC6132 Gigabit Adapter"}, // by subsystem
    {0, 0, u""},
}};

} // namespace

// Selector -1, which TableOfConfiguration gives for configuration 3 and any unknown one, falls to
// the default and yields an empty span; IdentifyMachine treats that as no model check.
std::span<const ModelRow> ModelTable(LONG selector) {
    switch (selector) {
    case kTableForTesselAndMarden:
        return kTesselMardenModels;
    case kTableForOrrin:
        return kOrrinModels;
    default:
        return {};
    }
}

std::span<const DisplayAlias> DisplayAliases() {
    return kDisplayAliases;
}

// All 18 rows are returned, so a walk over the real models stops at the row with an empty display
// name.
std::span<const AdapterModel> AdapterModels() {
    return kAdapterModels;
}

WORD FibreChannelHostDeviceId() {
    return kFibreChannelHostDeviceId;
}

// This text is compared with the start of the device's SCSI inquiry vendor text.
std::string_view OrrinStorageVendor() {
    return "VLT";
}

std::string_view OrrinStorageProduct() {
    return "RS2000";
}

// For example, configuration 2 reads table 0, the same rows as configuration 0, while
// configuration 3 gives -1, so ModelTable yields no rows and both list queries return empty spans.
LONG TableOfConfiguration(LONG configuration) {
    switch (configuration) {
    case 0:
    case 2:
        return kTableForTesselAndMarden;
    case 1:
        return kTableForOrrin;
    default:
        return -1;
    }
}

namespace {

// Row `machineIndex` of the configuration's table (row 0 when the index lies outside it); null
// for a configuration without a table.
const ModelRow* CurrentRow(LONG machineIndex, LONG configuration) {
    // Because the lookup goes through TableOfConfiguration, an unknown configuration gives an
    // empty table and a null row instead of an index into no table.
    std::span<const ModelRow> table = ModelTable(TableOfConfiguration(configuration));
    if (table.empty()) {
        return nullptr;
    }
    // An index below 0 or past the end falls back to row 0, the placeholder. For example, index 30
    // in the 24-row Tessel and Marden table gives row 0, with kFibreHost and both fibre arrays.
    bool inside = machineIndex >= 0 && static_cast<std::size_t>(machineIndex) < table.size();
    return &table[inside ? static_cast<std::size_t>(machineIndex) : 0];
}

} // namespace

std::span<const ControllerEntry> ControllerList(LONG machineIndex, LONG configuration) {
    const ModelRow* row = CurrentRow(machineIndex, configuration);
    if (row == nullptr) {
        return {};
    }
    // Counts the entries up to the first one without a display name, at most 12; rows built by Row
    // always give 1.
    std::size_t count = 0;
    while (count < row->controllers.size() && !row->controllers[count].displayName.empty()) {
        ++count;
    }
    return std::span<const ControllerEntry>(row->controllers).first(count);
}

// Unlike the controller list, all 12 box entries are returned, empty ones included, since a first
// entry without a product identifier still names the box.
std::span<const StorageBoxEntry> StorageBoxList(LONG machineIndex, LONG configuration) {
    const ModelRow* row = CurrentRow(machineIndex, configuration);
    return row == nullptr ? std::span<const StorageBoxEntry>()
                          : std::span<const StorageBoxEntry>(row->storageBoxes);
}

} // namespace agent::probes
