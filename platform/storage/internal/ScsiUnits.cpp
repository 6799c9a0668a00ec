/*
 * Builds the SCSI-level view of a port's units from its profile definitions. FindUnit maps an
 * address to the definition that covers it, and StandardInquiry renders a definition as standard
 * inquiry bytes. InquiryInventory lays out the adapter header, one bus entry per bus, and a linked
 * chain of inquiry records per bus, with one record for every LUN of every definition.
 */
#include "platform/storage/internal/ScsiUnits.h"

#include <algorithm>
#include <cstring>

namespace platform::storage {
namespace {

// Records sit back to back at this stride: the fixed fields up to InquiryData, then the inquiry
// bytes.
constexpr DWORD kInquiryRecordSize = offsetof(SCSI_INQUIRY_DATA, InquiryData) + kInquiryDataLength;
constexpr BYTE kScsi2 = 0x02;
// The additional length counts the inquiry bytes after byte 4.
constexpr BYTE kAdditionalLength = kInquiryDataLength - 5;

// No NUL is written; the field is exactly `width` bytes.
void PutBlankPadded(BYTE* at, const std::string& text, std::size_t width) {
    std::memset(at, ' ', width);
    std::memcpy(at, text.data(), std::min(text.size(), width));
}

BYTE PeripheralType(ScsiDeviceType type) {
    switch (type) {
    case ScsiDeviceType::Disk:
        return DIRECT_ACCESS_DEVICE;
    case ScsiDeviceType::ArrayController:
        return ARRAY_CONTROLLER_DEVICE;
    case ScsiDeviceType::Processor:
        return PROCESSOR_DEVICE;
    }
    // Reached only for a value outside the enumerators.
    return DIRECT_ACCESS_DEVICE;
}

} // namespace

// A definition covers `luns` consecutive LUNs starting at `lun`. For example, lun 2 with luns 3
// answers at 2, 3 and 4. The `lun >= unit.lun` test keeps the subtraction from going negative, a
// definition with luns 0 matches nothing, and the first match in profile order wins.
const ScsiDeviceDef* FindUnit(const StoragePortDef& port, BYTE bus, BYTE target, BYTE lun) {
    for (const ScsiDeviceDef& unit : port.devices) {
        if (unit.bus == bus && unit.target == target && lun >= unit.lun &&
            static_cast<DWORD>(lun - unit.lun) < unit.luns) {
            return &unit;
        }
    }
    return nullptr;
}

std::array<BYTE, kInquiryDataLength> StandardInquiry(const ScsiDeviceDef& unit) {
    std::array<BYTE, kInquiryDataLength> data{};
    // Byte 0 also carries peripheral qualifier 0, meaning the unit is connected.
    data[0] = PeripheralType(unit.type);
    data[2] = kScsi2;
    data[3] = kScsi2; // response data format
    data[4] = kAdditionalLength;
    PutBlankPadded(data.data() + kInquiryVendorOffset, unit.vendor, kInquiryVendorLength);
    PutBlankPadded(data.data() + kInquiryProductOffset, unit.product, kInquiryProductLength);
    PutBlankPadded(data.data() + kInquiryRevisionOffset, unit.revision, kInquiryRevisionLength);
    return data;
}

std::vector<BYTE> InquiryInventory(const StoragePortDef& port) {
    // The header is the fixed part of SCSI_ADAPTER_BUS_INFO plus one SCSI_BUS_DATA per bus;
    // records start right after it. image[0] is the bus count.
    DWORD headerSize = offsetof(SCSI_ADAPTER_BUS_INFO, BusData) + port.buses * sizeof(SCSI_BUS_DATA);
    std::size_t units = 0;
    for (const ScsiDeviceDef& unit : port.devices) {
        units += unit.luns;
    }
    std::vector<BYTE> image(headerSize + units * kInquiryRecordSize, 0);
    image[0] = port.buses;
    DWORD next = headerSize;
    for (BYTE bus = 0; bus < port.buses; ++bus) {
        SCSI_BUS_DATA busData{};
        busData.InitiatorBusId = port.initiatorId;
        // 0 can mean "no record yet" because offset 0 always lies in the header.
        DWORD previous = 0; // the offset of the bus's last record so far
        for (const ScsiDeviceDef& unit : port.devices) {
            if (unit.bus != bus) {
                continue;
            }
            std::array<BYTE, kInquiryDataLength> inquiry = StandardInquiry(unit);
            for (DWORD i = 0; i < unit.luns; ++i) {
                SCSI_INQUIRY_DATA record{};
                record.PathId = bus;
                record.TargetId = unit.target;
                record.Lun = static_cast<UCHAR>(unit.lun + i);
                record.DeviceClaimed = unit.claimed ? 1 : 0;
                record.InquiryDataLength = kInquiryDataLength;
                // The fixed fields and the inquiry bytes are copied separately, so the inquiry
                // bytes always sit at the InquiryData offset of the record.
                std::memcpy(image.data() + next, &record, offsetof(SCSI_INQUIRY_DATA, InquiryData));
                std::memcpy(image.data() + next + offsetof(SCSI_INQUIRY_DATA, InquiryData), inquiry.data(),
                            inquiry.size());
                // The first record's offset goes into the bus entry, and each later record is
                // linked from its predecessor's NextInquiryDataOffset. The last record's link
                // stays 0 from the zero fill, which ends the chain. For example, records at
                // offsets A and B give InquiryDataOffset A and a link from A to B.
                if (previous == 0) {
                    busData.InquiryDataOffset = next;
                } else {
                    std::memcpy(image.data() + previous + offsetof(SCSI_INQUIRY_DATA, NextInquiryDataOffset),
                                &next, sizeof(next));
                }
                previous = next;
                next += kInquiryRecordSize;
                ++busData.NumberOfLogicalUnits;
            }
        }
        // A bus with no units keeps count 0 and offset 0.
        std::memcpy(image.data() + offsetof(SCSI_ADAPTER_BUS_INFO, BusData) + bus * sizeof(SCSI_BUS_DATA),
                    &busData, sizeof(busData));
    }
    return image;
}

} // namespace platform::storage
