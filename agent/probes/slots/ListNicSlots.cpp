// Procedure 5: the PCI slots of the network adapters, by adapter model, and of the network
// functions no model claims.
#include "agent/endpoint/ProbeOperations.h"
#include "agent/include/ResultRecordTokens.h"
#include "agent/probes/machine/ModelTables.h"
#include "agent/probes/slots/SlotList.h"
#include "agent/record/ResultRecordWriter.h"
#include "platform/win32/WinError.h"

namespace agent::probes {
namespace {

namespace token = resultrecord::getnicslots::token;

constexpr RPC_STATUS kAllClassified = 0;
constexpr RPC_STATUS kUnclassifiedRemain = 1;
constexpr RPC_STATUS kNoNetworkFunction = 2;
constexpr RPC_STATUS kEnumerationFailed = 3;

// The network-class functions with their slots. False when the scan failed, a slot could not be
// had even through the bridge, or there are more than 12 of them.
bool CollectNetworkSlots(HANDLE detection, SlotList& list) {
    bool failed = false;
    DWORD outcome =
        ScanPciFunctions(detection, FailingBus::Skip, [&](PciAddress address, const PciHeader& header) {
            if (header.baseClass != kNetworkClass) {
                return true;
            }
            WORD slot = kSlotUnreadable;
            failed = SlotOfFunction(detection, address, slot) != ERROR_SUCCESS || !list.Add(slot);
            return !failed;
        });
    return !failed && outcome == ERROR_SUCCESS;
}

// The entries still present, in order, joined by ", "; `separators` counts the joins.
std::u16string JoinSlots(std::span<const WORD> slots, LONG& separators) {
    std::u16string text;
    bool first = true;
    for (WORD slot : slots) {
        if (slot == kSlotUnreadable) {
            continue;
        }
        if (!first) {
            text += u", ";
            ++separators;
        }
        text += SlotText(slot);
        first = false;
    }
    return text;
}

} // namespace

RPC_STATUS ListNicSlots(const MachineIdentification&, const WCHAR*, LONG* nextAdapter, WCHAR* adapterList,
                        LONG adapterListSize, LONG* separatorCount, WCHAR* otherDevices,
                        LONG otherDevicesSize) {
    ScopedFile detection = OpenDetectionDriver();
    SlotList network;
    if (!CollectNetworkSlots(detection.Get(), network)) {
        return kEnumerationFailed;
    }
    if (network.Count() == 0) {
        return kNoNetworkFunction;
    }
    network.RemoveRepetitions();

    resultrecord::ResultRecordWriter adapters(
        adapterList, adapterListSize > 0 ? static_cast<std::size_t>(adapterListSize) : 0);
    LONG adapterNumber = nextAdapter != nullptr ? *nextAdapter : 0;
    for (const AdapterModel& model : AdapterModels()) {
        if (model.displayName.empty()) {
            break;
        }
        SlotList matches;
        if (CollectMatchingSlots(detection.Get(), model.vendorId, model.deviceId, matches) != ERROR_SUCCESS ||
            matches.Count() == 0) {
            continue;
        }
        matches.RemoveRepetitions();
        for (WORD slot : matches.Values()) {
            network.Remove(slot);
        }
        if (model.deviceId == FibreChannelHostDeviceId()) {
            continue; // the storage kits' host controller is no network adapter of the report
        }
        LONG ignoredSeparators = 0;
        adapters.AppendData(token::KnownAdapterSlots(adapterNumber), model.displayName, u": ",
                            JoinSlots(matches.Values(), ignoredSeparators));
        ++adapterNumber;
    }
    if (nextAdapter != nullptr) {
        *nextAdapter = adapterNumber;
    }

    LONG separators = separatorCount != nullptr ? *separatorCount : 0;
    std::u16string unclassified = JoinSlots(network.Values(), separators);
    if (separatorCount != nullptr) {
        *separatorCount = separators;
    }
    if (unclassified.empty()) {
        return kAllClassified;
    }
    resultrecord::ResultRecordWriter others(
        otherDevices, otherDevicesSize > 0 ? static_cast<std::size_t>(otherDevicesSize) : 0);
    others.AppendData(token::kOtherAdapterSlots, unclassified);
    return kUnclassifiedRemain;
}

} // namespace agent::probes
