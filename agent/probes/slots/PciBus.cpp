#include "agent/probes/slots/PciBus.h"

#include "platform/devices/DetectionDriver.h"
#include "platform/devices/DeviceIoControl.h"
#include "platform/files/CreateFile.h"
#include "platform/win32/WinError.h"

namespace agent::probes {
namespace {

WORD Get16(std::span<const BYTE> bytes, std::size_t at) {
    return static_cast<WORD>(bytes[at] | (bytes[at + 1] << 8));
}

HANDLE OpenDevice() {
    return CreateFileW(kDetectionDevicePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Starts the driver's service; whether the start succeeds shows when the device is opened again.
void StartDetectionService() {
    ScopedService manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager) {
        return;
    }
    ScopedService service(OpenServiceW(manager.Get(), kDetectionServiceName, SERVICE_ALL_ACCESS));
    if (service) {
        StartServiceW(service.Get(), 0, nullptr);
    }
}

} // namespace

bool DecodePciHeader(std::span<const BYTE> bytes, PciHeader& header) {
    if (bytes.size() < kConfigurationHeaderSize) {
        return false;
    }
    header.vendorId = Get16(bytes, 0);
    header.deviceId = Get16(bytes, 2);
    header.subClass = bytes[10];
    header.baseClass = bytes[11];
    header.headerType = bytes[14];
    header.secondaryBus = bytes[25];
    header.subsystemId = Get16(bytes, 46);
    return true;
}

ScopedFile OpenDetectionDriver() {
    HANDLE driver = OpenDevice();
    if (driver == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND) {
        StartDetectionService();
        driver = OpenDevice();
    }
    return ScopedFile(driver);
}

DWORD ReadPciHeader(HANDLE driver, PciAddress address, PciHeader& header) {
    BYTE request[platform::devices::kPciConfigReadSize];
    platform::devices::EncodePciConfigRead({address.bus,
                                            platform::devices::PciSlotWord(address.device, address.function),
                                            0, kConfigurationHeaderSize},
                                           request);
    std::array<BYTE, kConfigurationHeaderSize> reply{};
    DWORD returned = 0;
    if (!DeviceIoControl(driver, IOCTL_NETDTECT_READ_CONFIG, request, sizeof(request), reply.data(),
                         static_cast<DWORD>(reply.size()), &returned, nullptr)) {
        return GetLastError();
    }
    if (!DecodePciHeader(std::span<const BYTE>(reply).first(std::min<std::size_t>(returned, reply.size())),
                         header)) {
        return ERROR_INVALID_DATA; // the driver gave fewer bytes than a header
    }
    return ERROR_SUCCESS;
}

DWORD ScanPciFunctions(HANDLE driver, FailingBus failingBus,
                       const std::function<bool(PciAddress, const PciHeader&)>& visit) {
    DWORD outcome = ERROR_SUCCESS;
    for (DWORD bus = 0; bus < kScannedBuses; ++bus) {
        PciHeader header;
        outcome = ReadPciHeader(driver, {static_cast<BYTE>(bus), 0, 0}, header);
        if (outcome != ERROR_SUCCESS) {
            if (failingBus == FailingBus::EndScan) {
                return outcome;
            }
            continue;
        }
        for (DWORD device = 0; device < kDevicesPerBus; ++device) {
            for (DWORD function = 0; function < kFunctionsPerDevice; ++function) {
                PciAddress address{static_cast<BYTE>(bus), static_cast<BYTE>(device),
                                   static_cast<BYTE>(function)};
                outcome = ReadPciHeader(driver, address, header);
                if (outcome != ERROR_SUCCESS || !header.Present()) {
                    break;
                }
                if (!visit(address, header)) {
                    return outcome;
                }
                if (!header.MultiFunction()) {
                    break;
                }
            }
        }
    }
    return outcome;
}

} // namespace agent::probes
