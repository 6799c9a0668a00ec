#pragma once
// The Adapter slot category of a node from its agent's answer to procedure 5: the PCI slots of
// the known network adapters and of other network-class devices.
#include "platform/rpc/RpcInterface.h"
#include "platform/win32/WinTypes.h"

#include <string>
#include <vector>

namespace console::interpret {

inline constexpr LONG kSlotTextCapacity = 1000;     // characters of the known adapters' text
inline constexpr LONG kOtherSlotTextCapacity = 256; // characters of the other devices' text

struct NicSlotAnswer {
    RPC_STATUS status = 0;
    LONG slotCount = 0;  // known adapters reported
    LONG otherCount = 0; // above 0 when other network-class devices are reported
    std::u16string slotText;
    std::u16string otherText;
};

// "PASS" and a line per known adapter (empty where the text has no entry for it), then the
// other devices' slots, for status 0 or 1; "FAIL" and the reason otherwise. A count larger than
// the text could describe is bounded by the text's capacity.
std::vector<std::u16string> AdapterSlotLines(const NicSlotAnswer& answer);

} // namespace console::interpret
