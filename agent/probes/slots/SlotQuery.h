#pragma once
// The chassis slot of one PCI function, as the system health driver "\\.\VltHlth" tells it,
// with the fallback through the PCI-to-PCI bridge in front of the function's bus.
#include "agent/probes/slots/PciBus.h"

namespace agent::probes {

// Slot values of an adapter.
inline constexpr WORD kSlotEmbedded = 0;        // on the system board
inline constexpr WORD kSlotUnknown = 0xFFFE;    // the health driver does not know the address
inline constexpr WORD kSlotUnreadable = 0xFFFF; // no slot could be had; also a removed list entry

// Asks the health driver (opened for this query alone) for the slot of `address`: 0 to 254, or
// kSlotUnknown for its 255. On failure the open's or the request's error, with `slot` at
// kSlotUnreadable.
DWORD QueryHealthSlot(PciAddress address, WORD& slot);

// The slot of `address`. When the health driver fails or does not know it, the first bridge
// whose secondary bus is the function's bus is asked in its place (its device, function 0),
// and its answer stands; without such a bridge the first answer stands. `detection` is the
// open detection driver for the bridge search.
DWORD SlotOfFunction(HANDLE detection, PciAddress address, WORD& slot);

} // namespace agent::probes
