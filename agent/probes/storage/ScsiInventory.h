#pragma once
// What a storage port tells of itself: its capabilities and the inventory of the logical units
// on its buses, read from the port's answers within the bytes it gave.
#include "platform/storage/ScsiIoctl.h"
#include "platform/win32/WinTypes.h"

#include <array>
#include <span>
#include <string_view>
#include <vector>

namespace agent::probes {

// The start size of the inquiry buffer, doubled while the port answers that it is too small,
// up to the largest size a port is given.
inline constexpr DWORD kFirstInquiryBufferSize = 16384;
inline constexpr DWORD kLargestInquiryBufferSize = 16 * 1024 * 1024;

// One logical unit of the inventory.
struct InquiryEntry {
    std::size_t busIndex = 0; // position of its bus in the inventory
    UCHAR pathId = 0;
    UCHAR targetId = 0;
    UCHAR lun = 0;
    std::array<CHAR, kInquiryVendorLength> vendor{};
    std::array<CHAR, kInquiryProductLength> product{};
    std::array<CHAR, kInquiryRevisionLength> revision{};

    // Whether the vendor and product identifications begin with these texts.
    bool Is(std::string_view vendorStart, std::string_view productStart) const;
};

// IOCTL_SCSI_GET_CAPABILITIES: 0 or the port's error.
DWORD ReadCapabilities(HANDLE port, IO_SCSI_CAPABILITIES& capabilities);

// IOCTL_SCSI_GET_INQUIRY_DATA into a buffer of kFirstInquiryBufferSize bytes, doubled each time
// the port answers ERROR_NOT_ENOUGH_MEMORY. 0 with the entries of every bus in order; the
// port's error; ERROR_NOT_ENOUGH_MEMORY (no entries) when the inventory needs more than
// kLargestInquiryBufferSize bytes or the buffer cannot be had.
DWORD ReadInquiryInventory(HANDLE port, std::vector<InquiryEntry>& entries);

// What the storage box checks read of a port before they look for their device: its
// capabilities, then its inventory (empty when it needs more room than a port is given).
struct PortInventory {
    IO_SCSI_CAPABILITIES capabilities{};
    std::vector<InquiryEntry> entries;
    bool inquiryFailed = false; // the inventory's request failed (not the capabilities')
};

// 0, or the error of the capabilities or of the inventory (`inquiryFailed` tells which).
DWORD ReadPortInventory(HANDLE port, PortInventory& inventory);

// The entries of an inventory buffer: every bus record and inquiry record that lies whole
// within `inventory`; a chain that leaves the buffer or comes back to a record ends there.
std::vector<InquiryEntry> DecodeInquiryInventory(std::span<const BYTE> inventory);

} // namespace agent::probes
