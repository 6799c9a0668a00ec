#pragma once
// The EISA configuration data that the system keeps for the first EISA adapter
// (HKEY_LOCAL_MACHINE\Hardware\Description\System\EisaAdapter\0, "Configuration Data"): a 32-byte
// resource header, then one record a slot. Machine identification reads the system board's
// text from it, the slot lookup the boards in the slots.
#include "platform/win32/WinTypes.h"

#include <vector>

namespace agent::probes {

inline constexpr std::size_t kEisaSlotRecordsOffset = 32;

enum class EisaConfiguration {
    NoAdapterKey,        // the adapter's key cannot be opened
    NoConfigurationData, // the key is there, its value is missing or unreadable
    Read,
};

// Reads the value into `data` (its exact size).
EisaConfiguration ReadEisaConfigurationData(std::vector<BYTE>& data);

} // namespace agent::probes
