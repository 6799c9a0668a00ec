#pragma once
// A list of adapter slot values, as the slot searches collect them: at most 12 PCI matches.
#include "agent/probes/slots/SlotQuery.h"

#include <array>
#include <cstddef>
#include <span>

namespace agent::probes {

inline constexpr std::size_t kMaxSlotMatches = 12;

class SlotList {
public:
    // False (nothing added) when the list is full.
    bool Add(WORD slot);
    // Marks every later repetition of a value as removed.
    void RemoveRepetitions();
    // Marks every entry equal to `slot` as removed.
    void Remove(WORD slot);

    std::span<const WORD> Values() const { return std::span<const WORD>(m_values).first(m_count); }
    std::size_t Count() const { return m_count; }

private:
    std::array<WORD, kMaxSlotMatches> m_values{};
    std::size_t m_count = 0;
};

// The slot values of every PCI function (bridges excluded) whose vendor is `vendorId` and whose
// device or subsystem identifier is `deviceId`. A slot that cannot be read is kSlotUnreadable in
// the list and the search goes on. ERROR_NOT_ENOUGH_MEMORY for a 13th match; else the scan's
// outcome.
DWORD CollectMatchingSlots(HANDLE detection, WORD vendorId, WORD deviceId, SlotList& list);

// A slot value as reports write it: "embedded", "unknown" or the number.
std::u16string SlotText(WORD slot);

} // namespace agent::probes
