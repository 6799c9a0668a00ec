#pragma once
// A temporary lab with shared storage for the storage tests: NODE1 and NODE2 on one fibre array
// and its disks, each with the faults a lab can ask for, and helpers to open and ask a device as
// a process of NODE1.
#include "platform/files/Handle.h"
#include "platform/win32/WinTypes.h"
#include "tests/lab/support/NodeProcesses.h"
#include "tests/lab/support/TempLab.h"

#include <memory>
#include <string>
#include <vector>

namespace storagetest {

// The fabric's disks: "alpha" (an NTFS and a FAT partition), "beta", and the faulty ones
// "ghost" (vanished), "deaf" (ignores reservations) and "stuck" (its resets fail).
//
// NODE1's drives: C (local), D (CD-ROM), E and F (alpha's partitions), G (beta), H (ghost),
// I (deaf), J (stuck); its ports: FibreArray0 (FCM&P 2.4, alignment mask 7, two buses, the
// array controller on bus 1) and scsi0 (LP6000, an inventory of 400 logical units on two buses
// that needs more than 16384 bytes, and an array controller that answers BUSY).
// NODE2's drives: C, E (alpha's first partition), K (beta), H, I, J; its port FibreArray0.
class StorageLab {
public:
    StorageLab();

    const labtest::TempLab& Lab() const { return m_lab; }
    std::string Folder() const { return m_lab.Folder().string(); }

private:
    labtest::TempLab m_lab;
};

// Makes this process a process of `computer` of the lab for the life of the object.
class ActAsComputer {
public:
    ActAsComputer(const StorageLab& lab, const char* computer)
        : m_lab("VTARN_LAB", lab.Folder()), m_computer("VTARN_COMPUTER", computer) {}

private:
    labtest::ScopedVariable m_lab;
    labtest::ScopedVariable m_computer;
};

// "\\.\<name>" opened for reading and writing; empty when it does not open.
platform::UniqueFileHandle OpenDevice(const std::u16string& name);

struct ControlResult {
    DWORD status = 0; // 0 or the last error
    DWORD returned = 0;
    std::vector<BYTE> out;
};

// One DeviceIoControl with `in` and an output buffer of `outSize` bytes (filled with 0xAA first).
ControlResult Control(HANDLE device, DWORD code, const std::vector<BYTE>& in, DWORD outSize);

// A miniport request: an SRB_IO_CONTROL header with `signature` and `controlCode`, then
// `dataLength` zero bytes.
std::vector<BYTE> MiniportRequest(const char (&signature)[8], ULONG controlCode, ULONG dataLength);

} // namespace storagetest
