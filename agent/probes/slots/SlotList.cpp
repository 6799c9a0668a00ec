#include "agent/probes/slots/SlotList.h"

#include "platform/win32/WinError.h"

#include <algorithm>
#include <string>

namespace agent::probes {

bool SlotList::Add(WORD slot) {
    if (m_count == m_values.size()) {
        return false;
    }
    m_values[m_count++] = slot;
    return true;
}

void SlotList::RemoveRepetitions() {
    for (std::size_t i = 1; i < m_count; ++i) {
        if (std::find(m_values.begin(), m_values.begin() + static_cast<std::ptrdiff_t>(i), m_values[i]) !=
            m_values.begin() + static_cast<std::ptrdiff_t>(i)) {
            m_values[i] = kSlotUnreadable;
        }
    }
}

void SlotList::Remove(WORD slot) {
    std::replace(m_values.begin(), m_values.begin() + static_cast<std::ptrdiff_t>(m_count), slot,
                 kSlotUnreadable);
}

DWORD CollectMatchingSlots(HANDLE detection, WORD vendorId, WORD deviceId, SlotList& list) {
    bool full = false;
    DWORD outcome =
        ScanPciFunctions(detection, FailingBus::Skip, [&](PciAddress address, const PciHeader& header) {
            if (header.vendorId != vendorId ||
                (header.deviceId != deviceId && header.subsystemId != deviceId) ||
                header.baseClass == kBridgeClass) {
                return true;
            }
            WORD slot = kSlotUnreadable;
            SlotOfFunction(detection, address, slot); // a slot that cannot be read stays kSlotUnreadable
            full = !list.Add(slot);
            return !full;
        });
    return full ? ERROR_NOT_ENOUGH_MEMORY : outcome;
}

std::u16string SlotText(WORD slot) {
    if (slot == kSlotEmbedded) {
        return u"embedded";
    }
    if (slot == kSlotUnknown) {
        return u"unknown";
    }
    std::string digits = std::to_string(slot);
    return std::u16string(digits.begin(), digits.end());
}

} // namespace agent::probes
