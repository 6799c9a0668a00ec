/*
 * Checks the storage box behind one port. While the cluster disk service runs, it writes a warning
 * and sends nothing to the devices. Otherwise it reads the port inventory, takes the first array
 * controller entry, records that controller's firmware revision, asks the controller which box it
 * sees, and matches that box's product against the model row. Every path writes a pass, warn or
 * fail token except a capabilities error, which returns without one.
 */
#include "agent/probes/storage/StorageBoxStage.h"

#include "agent/include/ResultRecordTokens.h"
#include "agent/probes/storage/AgentText.h"
#include "agent/probes/storage/ArrayController.h"
#include "agent/probes/storage/FirmwareRecordCounter.h"
#include "agent/probes/storage/ScsiInventory.h"
#include "agent/probes/storage/ServiceCheck.h"
#include "agent/probes/storage/StorageStatus.h"
#include "platform/storage/ArrayController.h"
#include "resources/agent/StringIds.h"

#include <algorithm>

namespace agent::probes {
namespace {

namespace token = resultrecord::teststorage::token;

// Takes the first entry whose vendor and product begin with the array controller's identification;
// later controllers are not looked at.
const InquiryEntry* FindArrayController(const std::vector<InquiryEntry>& inventory) {
    auto found = std::find_if(inventory.begin(), inventory.end(), [](const InquiryEntry& entry) {
        return entry.Is(kArrayControllerVendor, kArrayControllerProduct);
    });
    return found == inventory.end() ? nullptr : &*found;
}

// The first box whose product identifier begins `product`; the search ends at an entry without
// one.
const StorageBoxEntry* MatchBox(std::span<const StorageBoxEntry> boxes, std::u16string_view product) {
    // Entries are tried in order, so a shorter id listed first wins. For example, with ids "AB"
    // then "ABC", the product "ABCD" matches "AB".
    for (const StorageBoxEntry& box : boxes) {
        if (box.productId.empty()) {
            return nullptr;
        }
        if (product.starts_with(box.productId)) {
            return &box;
        }
    }
    return nullptr;
}

} // namespace

bool NamesAStorageBox(std::span<const StorageBoxEntry> boxes) {
    // A first entry with only a display name, and no product id, still counts as naming a box.
    return !boxes.empty() && (!boxes[0].productId.empty() || !boxes[0].displayName.empty());
}

DWORD CheckStorageBox(HANDLE port, std::span<const StorageBoxEntry> boxes,
                      resultrecord::ResultRecordWriter& record) {
    record.Append(token::kStorageBoxTitle, AgentText(agent_strings::kDetectStorageDevice));
    if (ServiceRuns(kClusterDiskService)) {
        record.Append(token::kStorageBoxSkipped, AgentText(agent_strings::kClusDiskRunning));
        record.Append(token::kStorageBoxWarn);
        return ERROR_SUCCESS;
    }
    PortInventory inventory;
    DWORD status = ReadPortInventory(port, inventory);
    if (status != ERROR_SUCCESS) {
        if (inventory.inquiryFailed) {
            record.Append(token::kStorageBoxFail);
        }
        return status;
    }
    const InquiryEntry* controller = FindArrayController(inventory.entries);
    if (controller == nullptr) {
        record.Append(token::kStorageBoxFail);
        return kStorageDeviceNotFound;
    }
    // The firmware record is written before the identify command, so it stays in the record even
    // when the check then fails.
    record.AppendData(token::FirmwareRevision(TakeFirmwareRecordNumber()),
                      resultrecord::FirmwareRevision{controller->revision});
    ArrayControllerAnswer answer;
    // The alignment mask read with the capabilities is passed to the identify command.
    status = IdentifyArrayController(port, *controller, inventory.capabilities.AlignmentMask, answer);
    // An identify error, an absent box or an unmatched product all end in the fail token. The
    // return is the identify status, so an absent or unmatched box returns 0.
    if (status == ERROR_SUCCESS && answer.boxPresent) {
        if (const StorageBoxEntry* box = MatchBox(boxes, answer.boxProduct)) {
            record.Append(token::kStorageBoxFound, AgentText(agent_strings::kFoundTheDevice),
                          box->displayName);
            record.Append(token::kStorageBoxPass);
            return ERROR_SUCCESS;
        }
    }
    record.Append(token::kStorageBoxFail);
    return status;
}

} // namespace agent::probes
