#include "agent/probes/slots/EisaBoardSlots.h"

#include "agent/probes/machine/EisaConfiguration.h"

namespace agent::probes {
namespace {

constexpr std::size_t kSlotHeaderSize = 12;
constexpr std::size_t kFunctionRecordSize = 320;
constexpr BYTE kSlotOccupied = 0;

DWORD Get32(std::span<const BYTE> bytes, std::size_t at) {
    return static_cast<DWORD>(bytes[at]) | (static_cast<DWORD>(bytes[at + 1]) << 8) |
           (static_cast<DWORD>(bytes[at + 2]) << 16) | (static_cast<DWORD>(bytes[at + 3]) << 24);
}

} // namespace

std::vector<WORD> EisaSlotsOfBoard(std::span<const BYTE> configurationData, DWORD boardId) {
    std::vector<WORD> slots;
    std::size_t at = kEisaSlotRecordsOffset;
    for (WORD slot = 0; at <= configurationData.size() && configurationData.size() - at >= kSlotHeaderSize;
         ++slot) {
        bool occupied = configurationData[at] == kSlotOccupied;
        if (occupied && Get32(configurationData, at + 8) == boardId) {
            slots.push_back(slot);
        }
        at += kSlotHeaderSize;
        if (occupied) {
            at += configurationData[at - kSlotHeaderSize + 6] * kFunctionRecordSize;
        }
    }
    return slots;
}

} // namespace agent::probes
