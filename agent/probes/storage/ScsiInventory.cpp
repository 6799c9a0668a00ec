/*
 * Reads a SCSI port's capabilities and inquiry data through DeviceIoControl and turns the inquiry
 * bytes into one InquiryEntry per logical unit. ReadPortInventory calls ReadCapabilities first,
 * then ReadInquiryInventory. That function doubles its buffer while the port answers
 * ERROR_NOT_ENOUGH_MEMORY and passes only the bytes returned to DecodeInquiryInventory. Decoding
 * follows each bus record's chain of inquiry records by offset and reads every field at a checked
 * byte offset instead of casting the buffer to the structures.
 */
#include "agent/probes/storage/ScsiInventory.h"

#include "agent/coordination/RecordBytes.h"
#include "platform/devices/DeviceIoControl.h"
#include "platform/win32/WinError.h"

#include <algorithm>
#include <new>
#include <set>

namespace agent::probes {
namespace {

using coordination::GetLittleEndian;

// Bus records follow the adapter header back to back, so bus n starts at kBusRecordsAt + n *
// kBusRecordSize.
constexpr std::size_t kBusRecordsAt = offsetof(SCSI_ADAPTER_BUS_INFO, BusData);
constexpr std::size_t kBusRecordSize = sizeof(SCSI_BUS_DATA);
constexpr std::size_t kInquiryAt = offsetof(SCSI_INQUIRY_DATA, InquiryData);
// An inquiry record is read when its header and the standard inquiry data lie in the buffer.
constexpr std::size_t kInquiryRecordSize = kInquiryAt + kInquiryDataLength;

template <std::size_t N>
void CopyField(std::span<const BYTE> from, std::size_t at, std::array<CHAR, N>& field) {
    // Copies exactly N bytes with no terminator added; the caller must already know that at + N
    // lies within `from`.
    std::copy_n(from.begin() + static_cast<std::ptrdiff_t>(at), N, reinterpret_cast<BYTE*>(field.data()));
}

} // namespace

bool InquiryEntry::Is(std::string_view vendorStart, std::string_view productStart) const {
    // The size checks stop a start text longer than the field from matching. The fields are viewed
    // over their full fixed length, so a start text can match padding as well as characters.
    return vendorStart.size() <= vendor.size() && productStart.size() <= product.size() &&
           std::string_view(vendor.data(), vendor.size()).starts_with(vendorStart) &&
           std::string_view(product.data(), product.size()).starts_with(productStart);
}

DWORD ReadCapabilities(HANDLE port, IO_SCSI_CAPABILITIES& capabilities) {
    // Zeroed first so a failed request leaves the capabilities all zero rather than stale.
    capabilities = {};
    DWORD returned = 0;
    if (!DeviceIoControl(port, IOCTL_SCSI_GET_CAPABILITIES, nullptr, 0, &capabilities, sizeof(capabilities),
                         &returned, nullptr)) {
        return GetLastError();
    }
    return ERROR_SUCCESS;
}

DWORD ReadInquiryInventory(HANDLE port, std::vector<InquiryEntry>& entries) {
    entries.clear();
    // Sizes run 16384, 32768, … up to 16777216, which is at most 11 requests.
    for (DWORD size = kFirstInquiryBufferSize; size <= kLargestInquiryBufferSize; size *= 2) {
        std::vector<BYTE> buffer;
        try {
            // Allocation failure is caught here and reported with the same code a port uses for a
            // buffer that is too small.
            buffer.resize(size);
        } catch (const std::bad_alloc&) {
            return ERROR_NOT_ENOUGH_MEMORY;
        }
        DWORD returned = 0;
        if (DeviceIoControl(port, IOCTL_SCSI_GET_INQUIRY_DATA, nullptr, 0, buffer.data(), size, &returned,
                            nullptr)) {
            // Decoding is limited to the count the port reports, clamped to the buffer size, so
            // bytes the port did not write are never read.
            entries = DecodeInquiryInventory(std::span<const BYTE>(buffer).first(std::min(returned, size)));
            return ERROR_SUCCESS;
        }
        const DWORD error = GetLastError();
        // Only a too-small buffer leads to a larger try; any other error ends the read at once
        // with `entries` empty.
        if (error != ERROR_NOT_ENOUGH_MEMORY) {
            return error;
        }
    }
    return ERROR_NOT_ENOUGH_MEMORY;
}

DWORD ReadPortInventory(HANDLE port, PortInventory& inventory) {
    inventory = {};
    DWORD status = ReadCapabilities(port, inventory.capabilities);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    status = ReadInquiryInventory(port, inventory.entries);
    // ERROR_NOT_ENOUGH_MEMORY from the inventory is not a failure here: the port read succeeds
    // with no entries. A capabilities error returns before this, with inquiryFailed still false.
    inventory.inquiryFailed = status != ERROR_SUCCESS && status != ERROR_NOT_ENOUGH_MEMORY;
    return inventory.inquiryFailed ? status : ERROR_SUCCESS;
}

std::vector<InquiryEntry> DecodeInquiryInventory(std::span<const BYTE> inventory) {
    std::vector<InquiryEntry> entries;
    if (inventory.empty()) {
        return entries;
    }
    // The first byte is the adapter's bus count.
    const std::size_t buses = inventory[0];
    for (std::size_t bus = 0; bus < buses; ++bus) {
        const std::size_t busAt = kBusRecordsAt + bus * kBusRecordSize;
        // A bus record that runs past the end stops the walk for it and for every later bus.
        if (busAt + kBusRecordSize > inventory.size()) {
            break;
        }
        // A repeated offset makes insert fail, which ends that bus's chain, so a chain that loops
        // is decoded once.
        std::set<std::size_t> visited;
        std::size_t at =
            GetLittleEndian<ULONG>(inventory.data(), busAt + offsetof(SCSI_BUS_DATA, InquiryDataOffset));
        // An offset of 0 ends a chain. The size comparison comes first so the subtraction cannot
        // wrap when the buffer is shorter than one record.
        while (at != 0 && inventory.size() >= kInquiryRecordSize &&
               at <= inventory.size() - kInquiryRecordSize && visited.insert(at).second) {
            InquiryEntry entry;
            entry.busIndex = bus;
            entry.pathId = inventory[at + offsetof(SCSI_INQUIRY_DATA, PathId)];
            entry.targetId = inventory[at + offsetof(SCSI_INQUIRY_DATA, TargetId)];
            entry.lun = inventory[at + offsetof(SCSI_INQUIRY_DATA, Lun)];
            CopyField(inventory, at + kInquiryAt + kInquiryVendorOffset, entry.vendor);
            CopyField(inventory, at + kInquiryAt + kInquiryProductOffset, entry.product);
            CopyField(inventory, at + kInquiryAt + kInquiryRevisionOffset, entry.revision);
            entries.push_back(entry);
            // The next offset is read from inside the record just checked, so it is always in
            // bounds.
            at = GetLittleEndian<ULONG>(inventory.data(),
                                        at + offsetof(SCSI_INQUIRY_DATA, NextInquiryDataOffset));
        }
    }
    return entries;
}

} // namespace agent::probes
