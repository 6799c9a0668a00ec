// Procedure 13: the Orrin kit's multipath software and its storage device behind the port that
// procedure 11 found.
#include "agent/endpoint/ProbeOperations.h"
#include "agent/include/ResultRecordTokens.h"
#include "agent/probes/machine/ModelTables.h"
#include "agent/probes/storage/AgentText.h"
#include "agent/probes/storage/ScsiInventory.h"
#include "agent/probes/storage/ServiceCheck.h"
#include "agent/probes/storage/StoragePort.h"
#include "agent/probes/storage/StorageStatus.h"
#include "agent/record/ResultRecordWriter.h"
#include "resources/agent/StringIds.h"

#include <algorithm>

namespace agent::probes {
namespace {

namespace token = resultrecord::detectstoragebox::token;

using resultrecord::ResultRecordWriter;

// Writes the multipath service's state as a pass or a warning item. A running cluster disk service
// then ends the probe as a warning before the port is touched. Otherwise the port's inventory is
// read, and the entries matching the Orrin storage vendor and product are counted. For example, 5
// entries with 2 matches give the item for the first box and a LUN count of 2, then the pass
// closing.
DWORD DetectBox(HANDLE port, std::span<const StorageBoxEntry> boxes, ResultRecordWriter& record) {
    if (ServiceRuns(kMultipathService)) {
        record.Append(token::kMultipathPass, AgentText(agent_strings::kDualrouteRunning));
    } else {
        record.Append(token::kMultipathWarn, AgentText(agent_strings::kDualrouteNotActive));
    }
    // The cluster disk service check wins over the inventory: the record closes with a warning and
    // the result is success.
    if (ServiceRuns(kClusterDiskService)) {
        record.Append(token::kWarning, AgentText(agent_strings::kClusDiskRunning));
        record.AppendClosing(token::kWarn);
        return ERROR_SUCCESS;
    }
    PortInventory inventory;
    const DWORD status = ReadPortInventory(port, inventory);
    if (status != ERROR_SUCCESS) {
        // Only a failed inquiry closes the record as failed; any other read error returns its
        // status with no closing item.
        if (inventory.inquiryFailed) {
            record.AppendClosing(token::kFail);
        }
        return status;
    }
    const auto devices =
        std::count_if(inventory.entries.begin(), inventory.entries.end(), [](const InquiryEntry& entry) {
            return entry.Is(OrrinStorageVendor(), OrrinStorageProduct());
        });
    // boxes[0] is read just below, so an empty box list has to fail here as well.
    if (devices == 0 || boxes.empty()) {
        record.AppendClosing(token::kFail);
        return kStorageDeviceNotFound;
    }
    record.Append(token::kBoxFound, AgentText(agent_strings::kFoundTheDevice), boxes[0].displayName);
    record.Append(token::kLunCount, AgentText(agent_strings::kDetected), static_cast<int>(devices),
                  AgentText(agent_strings::kLuns));
    // A record that lost items closes as failed and reports kRecordIncomplete, even though the
    // device was found.
    if (record.Dropped()) {
        record.AppendClosing(token::kFail);
        return kRecordIncomplete;
    }
    record.AppendClosing(token::kPass);
    return ERROR_SUCCESS;
}

} // namespace

RPC_STATUS DetectStorageBox(StorageContext&, const MachineIdentification& machine, LONG configuration,
                            LONG port, WCHAR* record, LONG recordSize) {
    // A negative recordSize becomes 0 before the writer is built.
    ResultRecordWriter writer(record, static_cast<std::size_t>(std::max<LONG>(recordSize, 0)));
    writer.KeepRoomForClosing(token::kFail.size());
    ScopedFile opened = OpenStoragePort(port);
    if (!opened) {
        // The error is read before any append, so later calls cannot replace it.
        const DWORD error = GetLastError();
        writer.Append(token::kFail);
        writer.Append(token::kWarning, AgentText(agent_strings::kNoStorageInformation));
        return error;
    }
    // The box list comes from the machine's index and the configuration.
    return DetectBox(opened.Get(), StorageBoxList(machine.MachineIndex(), configuration), writer);
}

} // namespace agent::probes
