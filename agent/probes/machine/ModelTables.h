#pragma once
// The agent's model tables: which server models are certified for which cluster kit, and the
// storage controllers and storage boxes that belong to each certified model. The rows are
// configuration data kept in ModelTables.cpp; this header gives their shape and the queries the
// probes make.
//
// Table 0 serves the Tessel and Marden kits (configurations 0 and 2), table 1 the Orrin kit
// (configuration 1). Row 0 of each table is the placeholder of a machine that was not
// recognised: its lists are those of the table's main kit.
#include "platform/win32/WinTypes.h"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace agent::probes {

inline constexpr std::size_t kMaxListEntries = 12;

struct ControllerEntry {
    std::u16string_view displayName; // empty: ends the list
    DWORD reserved = 0;
    WORD vendorId = 0;
    WORD deviceId = 0;
    DWORD boardId = 0; // compressed EISA board identifier; 0 for a controller without one
};

struct StorageBoxEntry {
    std::u16string_view productId; // compared with the start of a device's product text
    std::u16string_view displayName;
    DWORD reserved[2] = {0, 0};
};

struct ModelRow {
    std::u16string_view boardKey;
    std::array<ControllerEntry, kMaxListEntries> networkAdapters{}; // empty in every row, never read
    std::array<ControllerEntry, kMaxListEntries> controllers{};
    std::array<StorageBoxEntry, kMaxListEntries> storageBoxes{};
};

// A certified board that reports a development code name, and the name to show for it.
struct DisplayAlias {
    std::u16string_view boardKey;
    std::u16string_view displayName;
};

// A network adapter model: a function matches when its vendor is `vendorId` and its device or
// subsystem identifier is `deviceId`.
struct AdapterModel {
    WORD vendorId = 0;
    WORD deviceId = 0;
    std::u16string_view displayName; // empty: the terminating row
};

inline constexpr LONG kTableForTesselAndMarden = 0;
inline constexpr LONG kTableForOrrin = 1;

// The rows of table `selector` (0 or 1); empty for any other selector.
std::span<const ModelRow> ModelTable(LONG selector);
std::span<const DisplayAlias> DisplayAliases();
// The adapter models in table order, the terminating empty row included.
std::span<const AdapterModel> AdapterModels();
// The device identifier of the storage kits' fibre channel host controller: adapter models with
// it are matched (their slots are no unclassified network adapters) but never reported.
WORD FibreChannelHostDeviceId();

// The storage device of the Orrin kit: the start of its SCSI vendor and product texts.
std::string_view OrrinStorageVendor();  // 3 characters
std::string_view OrrinStorageProduct(); // 6 characters

// The table a configuration index reads (0 and 2: table 0, 1: table 1); -1 for index 3 and any
// other, which have no lists.
LONG TableOfConfiguration(LONG configuration);

// The controller and storage box lists of the current machine (row `machineIndex` of the
// configuration's table; row 0 when the index lies outside it). Empty for a configuration
// without lists. A controller list ends at its first entry without a display name; a box list
// is returned whole (a search ends at the first entry without a product identifier, but such a
// first entry still names the box).
std::span<const ControllerEntry> ControllerList(LONG machineIndex, LONG configuration);
std::span<const StorageBoxEntry> StorageBoxList(LONG machineIndex, LONG configuration);

} // namespace agent::probes
