#include "platform/devices/DeviceNamespace.h"

#include "platform/devices/DetectionDriver.h"
#include "platform/devices/HealthDriver.h"
#include "platform/devices/internal/SimulatedDrivers.h"
#include "platform/services/Service.h"
#include "platform/storage/StorageDeviceNames.h"
#include "platform/text/AsciiCase.h"
#include "platform/win32/WinError.h"

namespace platform::devices {
namespace {

constexpr std::u16string_view kDevicePrefix = u"\\\\.\\";

// Takes the NAME out of one of the drivers' constant paths: "\\.\NetDTect" gives "NetDTect".
std::u16string_view DeviceName(const WCHAR* path) {
    std::u16string_view name;
    ParseDevicePath(path, name);
    return name;
}

// Whether the computer's service `name` runs, asked of its own service control manager.
bool ServiceRuns(const WCHAR* name) {
    // Any failure along the way, from the manager to the status query, counts as not running; both
    // handles are closed before returning.
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (manager == nullptr) {
        return false;
    }
    bool running = false;
    if (SC_HANDLE service = OpenServiceW(manager, name, SERVICE_QUERY_STATUS)) {
        SERVICE_STATUS status{};
        running = QueryServiceStatus(service, &status) && status.dwCurrentState == SERVICE_RUNNING;
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
    return running;
}

bool DetectionDriverPresent(const HardwareProfile& profile) {
    switch (profile.detectionDriver) {
    case DetectionDriver::Running:
        return true;
    // The service is asked anew at each open, so the device appears and vanishes as the service
    // starts and stops.
    case DetectionDriver::OnDemand:
        return ServiceRuns(kDetectionServiceName);
    case DetectionDriver::Absent:
        return false;
    }
    // Reached only for a value outside the three enumerators.
    return false;
}

} // namespace

bool ParseDevicePath(std::u16string_view path, std::u16string_view& name) {
    if (!path.starts_with(kDevicePrefix)) {
        return false;
    }
    name = path.substr(kDevicePrefix.size());
    // The name is stored even when false is returned. "\\.\" and "\\.\A\B" fail, while
    // "\\.\VltHlth" gives "VltHlth".
    return !name.empty() && name.find(u'\\') == std::u16string_view::npos;
}

DWORD OpenDevice(std::u16string_view name, HANDLE& handle) {
    handle = INVALID_HANDLE_VALUE;
    std::shared_ptr<const HardwareProfile> profile = OwnHardware();
    if (!profile) {
        return ERROR_FILE_NOT_FOUND;
    }
    std::shared_ptr<KernelObject> device;
    if (EqualsIgnoreCase(name, DeviceName(kHealthDevicePath))) {
        if (profile->healthInstalled) {
            device = std::make_shared<SimulatedHealthDriver>(profile);
        }
    } else if (EqualsIgnoreCase(name, DeviceName(kDetectionDevicePath))) {
        if (DetectionDriverPresent(*profile)) {
            device = std::make_shared<SimulatedDetectionDriver>(profile);
        }
    }
    // A driver name whose driver is not present also lands here, and the storage lookup's status
    // is returned as it is.
    if (!device) {
        DWORD status = platform::storage::OpenStorageDevice(name, device);
        if (status != ERROR_SUCCESS) {
            return status;
        }
    }
    handle = InsertHandle(std::move(device));
    // A null handle is turned back into INVALID_HANDLE_VALUE, so a failed open never leaves null
    // in the caller's handle.
    if (handle == nullptr) {
        handle = INVALID_HANDLE_VALUE;
        return ERROR_TOO_MANY_OPEN_FILES;
    }
    return ERROR_SUCCESS;
}

} // namespace platform::devices
