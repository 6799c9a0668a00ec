#include "agent/probes/slots/SlotLookup.h"

#include "agent/probes/machine/EisaConfiguration.h"
#include "agent/probes/slots/EisaBoardSlots.h"
#include "agent/probes/slots/SlotList.h"

namespace agent::probes {

std::vector<WORD> LookUpSlotsByIdentity(WORD vendorId, WORD deviceId, DWORD boardId) {
    SlotList matches;
    {
        ScopedFile detection = OpenDetectionDriver();
        CollectMatchingSlots(detection.Get(), vendorId, deviceId, matches); // a 13th match is left out
    }
    std::vector<WORD> slots(matches.Values().begin(), matches.Values().end());
    if (boardId != 0) {
        std::vector<BYTE> data;
        if (ReadEisaConfigurationData(data) == EisaConfiguration::Read) {
            std::vector<WORD> eisa = EisaSlotsOfBoard(data, boardId);
            slots.insert(slots.end(), eisa.begin(), eisa.end());
        }
    }
    return slots;
}

} // namespace agent::probes
