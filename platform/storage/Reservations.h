#pragma once
// SCSI-2 reservations of the fabric's disks, shared by every process of a lab whichever computer
// it runs on. The initiator is the computer: a disk reserved by one computer refuses every other
// computer's reserve until its holder releases it or a bus or device reset clears it; the holder
// may reserve again; a release by a computer that does not hold the disk changes nothing and
// succeeds. Each disk's holder is a file <lab>/state/fabric.reservations/<disk>, read and changed
// under an exclusive lock of that file, so a holder that dies keeps its reservation until a
// reset, as a crashed initiator's does on a real bus.
#include "platform/storage/FabricDefinition.h"
#include "platform/win32/WinTypes.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace platform::storage {

class ReservationTable {
public:
    // `folder`: FabricStateFolder() of the lab; made when the first reservation is written.
    explicit ReservationTable(std::filesystem::path folder) : m_folder(std::move(folder)) {}

    // ERROR_SUCCESS when `initiator` holds the disk afterwards (always for a disk that ignores
    // reservations, which records nothing); ERROR_BUSY when another initiator holds it (the disk
    // answered RESERVATION CONFLICT).
    [[nodiscard]] DWORD Reserve(const FabricDiskDef& disk, std::string_view initiator) const;
    [[nodiscard]] DWORD Release(const FabricDiskDef& disk, std::string_view initiator) const;
    // Clears the disk's reservation; ERROR_IO_DEVICE for a disk whose resets fail.
    [[nodiscard]] DWORD Reset(const FabricDiskDef& disk) const;
    // The holder's computer name, "" when nobody holds the disk.
    [[nodiscard]] DWORD Holder(const FabricDiskDef& disk, std::string& holder) const;

    // Every operation on a vanished disk fails with ERROR_NOT_READY; a state file that cannot be
    // read or written gives ERROR_IO_DEVICE.

private:
    std::filesystem::path m_folder;
};

} // namespace platform::storage
