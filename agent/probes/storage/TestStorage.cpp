// Procedure 9: the storage of the Tessel and Marden kits in one reply. The adapter test (the
// controllers' slots, their driver and the storage box behind them), the redundancy service of
// the Marden kit, and in a two-node run the shared drive and reserve/release tests.
#include "agent/endpoint/ProbeOperations.h"
#include "agent/include/ResultRecordTokens.h"
#include "agent/probes/machine/ModelTables.h"
#include "agent/probes/slots/SlotLookup.h"
#include "agent/probes/slots/SlotQuery.h"
#include "agent/probes/storage/AgentText.h"
#include "agent/probes/storage/DriverStage.h"
#include "agent/probes/storage/ServiceCheck.h"
#include "agent/probes/storage/SharedDriveTest.h"
#include "agent/probes/storage/StorageStatus.h"
#include "resources/agent/StringIds.h"

#include <algorithm>

namespace agent::probes {
namespace {

namespace token = resultrecord::teststorage::token;

using resultrecord::ResultRecordWriter;

constexpr LONG kMarden = 2;

// The adapter test of one controller: its slots, then the driver check. 0, 1200 without a slot,
// 2001 without a driver version, 122 when items were lost for lack of room.
DWORD TestController(const ControllerEntry& controller, std::span<const StorageBoxEntry> boxes,
                     LONG configuration, const coordination::RelayExchange& exchange,
                     ResultRecordWriter& record) {
    record.KeepRoomForClosing(token::kAdapterTestFail.size());
    record.WriteLeading(token::kAdapterTestTitle, AgentText(agent_strings::kDetect), controller.displayName);
    const std::vector<WORD> slots =
        LookUpSlotsByIdentity(controller.vendorId, controller.deviceId, controller.boardId);
    if (slots.empty()) {
        // The other node's fetch of this node's drives then ends at once, with none.
        exchange.Post(coordination::kDriveTag, {});
        record.Append(token::kAdapterSlotFail, controller.displayName, AgentText(agent_strings::kNotFound));
        record.AppendClosing(token::kAdapterTestFail);
        return kNoControllerSlot;
    }
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i] == kSlotUnreadable) {
            record.Append(token::kAdapterSlotFail, AgentText(agent_strings::kSlotNumberUnavailable));
            continue;
        }
        const bool later = configuration == kMarden && i > 0;
        record.AppendData(later ? token::kSecondAdapterSlotPass : token::kAdapterSlotPass,
                          controller.displayName, AgentText(agent_strings::kLocatedInSlot),
                          static_cast<int>(slots[i]));
    }
    DWORD result = CheckStorageDriver(slots.size(), boxes, record);
    if (result == ERROR_SUCCESS && record.Dropped()) {
        result = kRecordIncomplete;
    }
    record.AppendClosing(result == ERROR_SUCCESS ? token::kAdapterTestPass : token::kAdapterTestFail);
    return result;
}

} // namespace

RPC_STATUS TestStorage(StorageContext& context, const MachineIdentification& machine, const WCHAR* otherNode,
                       LONG configuration, WCHAR* record, LONG recordSize) {
    ResultRecordWriter writer(record, static_cast<std::size_t>(std::max<LONG>(recordSize, 0)));
    const coordination::RelayExchange exchange(*context.relay, context.nodeKey);
    const std::span<const StorageBoxEntry> boxes = StorageBoxList(machine.MachineIndex(), configuration);
    for (const ControllerEntry& controller : ControllerList(machine.MachineIndex(), configuration)) {
        const DWORD result = TestController(controller, boxes, configuration, exchange, writer);
        if (result != ERROR_SUCCESS) {
            return result;
        }
    }
    if (configuration == kMarden) {
        writer.Append(ServiceRuns(kRedundancyService) ? token::kRedundancyServicePass
                                                      : token::kRedundancyServiceFail);
    }
    if (otherNode != nullptr) {
        return RunSharedDriveTest(StorageFamily::TesselMarden, context, otherNode,
                                  SharedDriveReplies{writer, writer, writer});
    }
    return writer.Dropped() ? kRecordIncomplete : ERROR_SUCCESS;
}

} // namespace agent::probes
