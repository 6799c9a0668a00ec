#pragma once
// The storage devices of a simulated computer as kernel objects: a port ("\\.\FibreArray%d:0",
// "\\.\scsi%d:") and a drive ("\\.\%c:", the partition of a disk). Each handle holds one,
// answering from the computer's storage profile and the lab's fabric.
#include "platform/files/Handle.h"
#include "platform/storage/ComputerDisks.h"
#include "platform/storage/Reservations.h"

#include <memory>

namespace platform::storage {

class StoragePortDevice : public KernelObject {
public:
    StoragePortDevice(std::shared_ptr<const ComputerDisks> disks, const StoragePortDef& port)
        : m_disks(std::move(disks)), m_port(port) {}
    DWORD DeviceControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                        DWORD& returned) override;

private:
    std::shared_ptr<const ComputerDisks> m_disks; // keeps m_port alive
    const StoragePortDef& m_port;
};

class DriveDevice : public KernelObject {
public:
    DriveDevice(std::shared_ptr<const ComputerDisks> disks, const DriveView& drive,
                ReservationTable reservations)
        : m_disks(std::move(disks)), m_drive(drive), m_reservations(std::move(reservations)) {}
    DWORD DeviceControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                        DWORD& returned) override;

private:
    DWORD DriveLayout(void* out, DWORD outSize, DWORD& returned) const;
    DWORD PartitionInfo(void* out, DWORD outSize, DWORD& returned) const;
    DWORD Reset(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD& returned) const;

    std::shared_ptr<const ComputerDisks> m_disks; // keeps m_drive alive
    const DriveView& m_drive;
    ReservationTable m_reservations;
};

} // namespace platform::storage
