/*
 * Maps a device name to one of the computer's storage devices. A port name is parsed by PortNumber
 * and looked up among the profile's ports. Otherwise a two-character drive name is looked up among
 * the computer's drives. A port device shares the computer's disks; a drive device also gets a
 * reservation table over the lab's fabric state folder.
 */
#include "platform/storage/StorageDeviceNames.h"

#include "platform/lab/LabEnvironment.h"
#include "platform/storage/internal/StorageDevices.h"
#include "platform/text/AsciiCase.h"
#include "platform/win32/WinError.h"

#include <optional>

namespace platform::storage {
namespace {

// Two digits cover the port numbers 0 to 99 that ReadPort accepts.
constexpr std::size_t kMaxPortDigits = 2;

// "<prefix><n><suffix>" with n a decimal number without leading zeros.
std::optional<DWORD> PortNumber(std::u16string_view name, std::u16string_view prefix,
                                std::u16string_view suffix) {
    // The prefix matches ignoring case and the suffix exactly, with at least one digit between
    // them. Example: "SCSI12:" gives 12, while "scsi012:", "scsi123:" and "scsi:" give nothing.
    if (name.size() <= prefix.size() + suffix.size() ||
        !EqualsIgnoreCase(name.substr(0, prefix.size()), prefix) ||
        name.substr(name.size() - suffix.size()) != suffix) {
        return std::nullopt;
    }
    std::u16string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (digits.size() > kMaxPortDigits || (digits.size() > 1 && digits[0] == u'0')) {
        return std::nullopt;
    }
    DWORD number = 0;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        number = number * 10 + (c - u'0');
    }
    return number;
}

ReservationTable OwnReservations() {
    std::optional<std::filesystem::path> lab = platform::lab::LabFolder();
    // Without a lab the table gets an empty folder.
    return ReservationTable(lab ? FabricStateFolder(*lab) : std::filesystem::path());
}

} // namespace

DWORD OpenStorageDevice(std::u16string_view name, std::shared_ptr<KernelObject>& device) {
    device.reset();
    std::shared_ptr<const ComputerDisks> disks = OwnDisks();
    if (!disks) {
        return ERROR_FILE_NOT_FOUND;
    }
    const StoragePortDef* port = nullptr;
    // FibreArray is tried first; "scsi1:0" matches neither form, because the scsi form must end
    // with the colon.
    if (std::optional<DWORD> fibre = PortNumber(name, u"FibreArray", u":0")) {
        port = disks->Storage().FindPort(PortKind::FibreArray, *fibre);
    } else if (std::optional<DWORD> scsi = PortNumber(name, u"scsi", u":")) {
        port = disks->Storage().FindPort(PortKind::Scsi, *scsi);
    }
    if (port != nullptr) {
        device = std::make_shared<StoragePortDevice>(disks, *port);
        return ERROR_SUCCESS;
    }
    if (name.size() == 2 && name[1] == u':') {
        const DriveView* drive = disks->FindDrive(name[0]);
        // A remote drive has no device, so its name falls through to ERROR_FILE_NOT_FOUND.
        if (drive != nullptr && drive->drive->type != DriveType::Remote) {
            device = std::make_shared<DriveDevice>(disks, *drive, OwnReservations());
            return ERROR_SUCCESS;
        }
    }
    return ERROR_FILE_NOT_FOUND;
}

} // namespace platform::storage
