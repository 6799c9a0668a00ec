#pragma once
// The PCI buses as the detection driver "\\.\NetDTect" shows them: configuration headers read
// one function at a time, and the scan over buses 0 to 31 that every search of this folder
// shares.
#include "agent/probes/ScopedResources.h"
#include "platform/win32/WinTypes.h"

#include <array>
#include <functional>
#include <span>

namespace agent::probes {

inline constexpr DWORD kScannedBuses = 32;
inline constexpr DWORD kDevicesPerBus = 32;
inline constexpr DWORD kFunctionsPerDevice = 8;
inline constexpr std::size_t kConfigurationHeaderSize = 64;

inline constexpr BYTE kNetworkClass = 2;
inline constexpr BYTE kBridgeClass = 6;
inline constexpr BYTE kPciToPciSubclass = 4;

// The fields of a configuration header the searches use.
struct PciHeader {
    WORD vendorId = 0xFFFF; // 0xFFFF: no function
    WORD deviceId = 0;
    BYTE subClass = 0;
    BYTE baseClass = 0;
    BYTE headerType = 0; // bit 7: multi-function device; bit 0: bridge layout
    BYTE secondaryBus = 0;
    WORD subsystemId = 0;

    bool Present() const { return vendorId != 0xFFFF; }
    bool MultiFunction() const { return (headerType & 0x80) != 0; }
    bool BridgeLayout() const { return (headerType & 0x01) != 0; }
};

// The fields of the first 64 bytes of a configuration space; false for fewer bytes.
bool DecodePciHeader(std::span<const BYTE> bytes, PciHeader& header);

// An address on the PCI buses.
struct PciAddress {
    BYTE bus = 0;
    BYTE device = 0;
    BYTE function = 0;
};

// Opens the detection driver; when it is not there (ERROR_FILE_NOT_FOUND) starts its service
// "NetDetect" and opens it once more. An owner without a handle when it cannot be had.
ScopedFile OpenDetectionDriver();

// Reads the header of one function: a Win32 error when the driver refuses the read (or there
// is no driver).
DWORD ReadPciHeader(HANDLE driver, PciAddress address, PciHeader& header);

// What a scan does at a bus whose device 0 function 0 cannot be read.
enum class FailingBus { Skip, EndScan };

// Calls `visit` for every present function of buses 0 to 31. Functions 1 to 7 of a device are
// read while the function before is present and multi-function. `visit` returns false to end
// the scan. The outcome is the outcome of the last read made (ERROR_SUCCESS when it succeeded):
// the driver answers every read of these buses, so a failing last read means a failed scan.
DWORD ScanPciFunctions(HANDLE driver, FailingBus failingBus,
                       const std::function<bool(PciAddress, const PciHeader&)>& visit);

} // namespace agent::probes
