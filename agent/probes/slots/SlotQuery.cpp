#include "agent/probes/slots/SlotQuery.h"

#include "platform/devices/DeviceIoControl.h"
#include "platform/devices/HealthDriver.h"
#include "platform/files/CreateFile.h"
#include "platform/win32/WinError.h"

#include <optional>

namespace agent::probes {
namespace {

constexpr BYTE kHealthUnknownSlot = 255;

// The address of the first PCI-to-PCI bridge to `bus`, function 0 of its device; the search
// ends at the first bus that cannot be read.
std::optional<PciAddress> BridgeTo(HANDLE detection, BYTE bus) {
    std::optional<PciAddress> found;
    ScanPciFunctions(detection, FailingBus::EndScan, [&](PciAddress address, const PciHeader& header) {
        if (header.BridgeLayout() && header.baseClass == kBridgeClass &&
            header.subClass == kPciToPciSubclass && header.secondaryBus == bus) {
            found = PciAddress{address.bus, address.device, 0};
            return false;
        }
        return true;
    });
    return found;
}

} // namespace

DWORD QueryHealthSlot(PciAddress address, WORD& slot) {
    slot = kSlotUnreadable;
    ScopedFile driver(CreateFileW(kHealthDevicePath, GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!driver) {
        return GetLastError();
    }
    BYTE record[platform::devices::kSlotQuerySize];
    platform::devices::EncodeSlotQuery(
        {address.bus, platform::devices::DeviceFunctionByte(address.device, address.function), 0}, record);
    DWORD returned = 0;
    if (!DeviceIoControl(driver.Get(), IOCTL_VLTHLTH_QUERY_SLOT, record, sizeof(record), record,
                         sizeof(record), &returned, nullptr)) {
        return GetLastError();
    }
    platform::devices::SlotQuery reply;
    if (!platform::devices::DecodeSlotQuery(record, returned, reply)) {
        return ERROR_INVALID_DATA; // the driver answered with less than the record
    }
    slot = reply.slot == kHealthUnknownSlot ? kSlotUnknown : reply.slot;
    return ERROR_SUCCESS;
}

DWORD SlotOfFunction(HANDLE detection, PciAddress address, WORD& slot) {
    DWORD status = QueryHealthSlot(address, slot);
    if (status == ERROR_SUCCESS && slot != kSlotUnknown) {
        return status;
    }
    if (std::optional<PciAddress> bridge = BridgeTo(detection, address.bus)) {
        return QueryHealthSlot(*bridge, slot);
    }
    return status;
}

} // namespace agent::probes
