// Procedure 10: the slots of the Orrin kit's storage controllers.
#include "agent/endpoint/ProbeOperations.h"
#include "agent/include/ResultRecordTokens.h"
#include "agent/probes/machine/ModelTables.h"
#include "agent/probes/slots/SlotLookup.h"
#include "agent/probes/slots/SlotQuery.h"
#include "agent/probes/storage/AgentText.h"
#include "agent/probes/storage/StorageStatus.h"
#include "agent/record/ResultRecordWriter.h"
#include "resources/agent/StringIds.h"

#include <algorithm>

namespace agent::probes {

// Writes one item per slot of each controller in the configuration's list, numbered from 1 within
// that controller. An unreadable slot posts an empty drive record to the relay, writes a failure
// item and sets kNoControllerSlot, and the walk goes on. For example, slots {kSlotUnreadable, 4}
// give SlotFail(1) and then SlotPass(2) with slot 4.
RPC_STATUS ListControllerSlots(StorageContext& context, const MachineIdentification& machine,
                               LONG configuration, LONG* controllerCount, WCHAR* record, LONG recordSize) {
    namespace token = resultrecord::getcontrollerslots::token;
    resultrecord::ResultRecordWriter writer(record, static_cast<std::size_t>(std::max<LONG>(recordSize, 0)));
    const coordination::RelayExchange exchange(*context.relay, context.nodeKey);
    DWORD result = ERROR_SUCCESS;
    for (const ControllerEntry& controller : ControllerList(machine.MachineIndex(), configuration)) {
        const std::vector<WORD> slots =
            LookUpSlotsByIdentity(controller.vendorId, controller.deviceId, controller.boardId);
        // This is overwritten for each controller, so with several controllers it ends as the last
        // controller's slot count.
        if (controllerCount != nullptr) {
            *controllerCount = static_cast<LONG>(slots.size());
        }
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const int number = static_cast<int>(i) + 1;
            if (slots[i] == kSlotUnreadable) {
                // The other node's fetch of this node's drives then ends at once, with none.
                exchange.Post(coordination::kDriveTag, {});
                writer.AppendData(token::SlotFail(number), AgentText(agent_strings::kSlotNumberUnavailable));
                result = kNoControllerSlot;
            } else {
                writer.AppendData(token::SlotPass(number), controller.displayName,
                                  AgentText(agent_strings::kLocatedInSlot), static_cast<int>(slots[i]));
            }
        }
    }
    // Dropped items count only when no slot failed; an unreadable slot keeps kNoControllerSlot
    // even when the record also lost items.
    return result == ERROR_SUCCESS && writer.Dropped() ? kRecordIncomplete : result;
}

} // namespace agent::probes
