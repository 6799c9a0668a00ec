/*
 * Carries out the single disk operations of the reserve/release test with DeviceIoControl: bus and
 * device resets, each followed by a fixed wait; reserve and release requests judged against the
 * outcome the caller expects; and the lookup of a drive letter's physical disk number through its
 * DOS device path. Resets and reservations give only kStepAsExpected or kStepNotAsExpected, never
 * the system error. Both reset kinds share Reset and differ only in control code and wait.
 */
#include "agent/probes/storage/DiskSteps.h"

#include "agent/probes/storage/PassThrough.h"
#include "platform/clock/Clock.h"
#include "platform/devices/DeviceIoControl.h"
#include "platform/files/Volumes.h"
#include "platform/storage/DiskIoctl.h"
#include "platform/storage/ScsiIoctl.h"
#include "platform/storage/StorageIoctl.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace agent::probes {
namespace {

constexpr DWORD kBusResetSettle = 6000;    // ms
constexpr DWORD kDeviceResetSettle = 1000; // ms
// A device path longer than this makes QueryDosDeviceW fail, and the lookup then returns empty.
constexpr DWORD kDosDeviceChars = 256;
constexpr std::u16string_view kHarddiskPath = u"\\Device\\Harddisk";

// REQUEST SENSE to the disk's own logical unit; its answer is not looked at.
void RequestSense(HANDLE disk) {
    ScsiCommand command;
    command.pathId = 0;
    command.targetId = 1;
    command.lun = 0;
    // The allocation length byte of the 6-byte CDB equals transferLength, so the device sends no
    // more than the buffer takes.
    command.cdb = {SCSIOP_REQUEST_SENSE, 0, 0, 0, static_cast<UCHAR>(kSenseDataLength), 0};
    command.cdbLength = 6;
    command.senseLength = 24;
    command.transferLength = kSenseDataLength;
    command.timeOut = 2;
    std::vector<BYTE> sense;
    static_cast<void>(SendScsiCommand(disk, command, sense)); // it only clears the unit attention
}

DWORD Reset(HANDLE disk, DWORD code, DWORD settle, StorageFamily family) {
    // The zeroed request is both the input and the output buffer of the call.
    STORAGE_BUS_RESET_REQUEST request{0};
    DWORD returned = 0;
    if (!DeviceIoControl(disk, code, &request, sizeof(request), &request, sizeof(request), &returned,
                         nullptr)) {
        return kStepNotAsExpected;
    }
    // The wait comes before the REQUEST SENSE, so the bus has settled when the next command
    // arrives.
    Sleep(settle);
    if (family == StorageFamily::TesselMarden) {
        RequestSense(disk);
    }
    return kStepAsExpected;
}

DWORD Reservation(HANDLE disk, DWORD code, bool expectSuccess) {
    DWORD returned = 0;
    // The call's success is compared to the expectation. With expectSuccess false, a refused
    // reserve gives kStepAsExpected.
    const bool succeeded = DeviceIoControl(disk, code, nullptr, 0, nullptr, 0, &returned, nullptr) != FALSE;
    return succeeded == expectSuccess ? kStepAsExpected : kStepNotAsExpected;
}

} // namespace

DWORD ResetBus(HANDLE disk, StorageFamily family) {
    return Reset(disk, IOCTL_STORAGE_RESET_BUS, kBusResetSettle, family);
}

DWORD ResetDevice(HANDLE disk, StorageFamily family) {
    return Reset(disk, IOCTL_STORAGE_RESET_DEVICE, kDeviceResetSettle, family);
}

DWORD ReserveDisk(HANDLE disk, bool expectSuccess) {
    return Reservation(disk, IOCTL_DISK_RESERVE, expectSuccess);
}

DWORD ReleaseDisk(HANDLE disk, bool expectSuccess) {
    return Reservation(disk, IOCTL_DISK_RELEASE, expectSuccess);
}

// For example, "\Device\Harddisk3\Partition1" behind "E:" gives "3". The "Harddisk" text is
// searched for anywhere in the path.
std::u16string DiskNumberOf(WCHAR letter) {
    const WCHAR name[] = {letter, u':', u'\0'};
    std::array<WCHAR, kDosDeviceChars> path{};
    const DWORD stored = QueryDosDeviceW(name, path.data(), kDosDeviceChars);
    if (stored == 0) {
        return {};
    }
    // The text is cut at the first NUL, because the stored count includes the NUL terminators that
    // QueryDosDeviceW writes.
    std::u16string_view text(path.data(), std::min<std::size_t>(stored, kDosDeviceChars));
    text = text.substr(0, text.find(u'\0'));
    const std::size_t at = text.find(kHarddiskPath);
    if (at == std::u16string_view::npos) {
        return {};
    }
    std::u16string digits;
    // Digits are taken only up to the first non-digit. With no digit after "Harddisk", the result
    // is empty.
    for (std::size_t i = at + kHarddiskPath.size(); i < text.size() && text[i] >= u'0' && text[i] <= u'9';
         ++i) {
        digits.push_back(text[i]);
    }
    return digits;
}

} // namespace agent::probes
