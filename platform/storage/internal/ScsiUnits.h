#pragma once
// The logical units on a storage port's buses as the port's driver reports them: their standard
// inquiry data and the port's inquiry inventory (IOCTL_SCSI_GET_INQUIRY_DATA).
#include "platform/storage/ScsiIoctl.h"
#include "platform/storage/StorageProfile.h"

#include <array>
#include <vector>

namespace platform::storage {

// The unit at (bus, target, lun) of a port; null when none answers there.
const ScsiDeviceDef* FindUnit(const StoragePortDef& port, BYTE bus, BYTE target, BYTE lun);

// The 36 bytes of standard inquiry data of a unit: device type, SCSI-2, texts blank-padded.
std::array<BYTE, kInquiryDataLength> StandardInquiry(const ScsiDeviceDef& unit);

// The port's SCSI_ADAPTER_BUS_INFO with every bus's chain of SCSI_INQUIRY_DATA records, units in
// the order of the profile (bus by bus).
std::vector<BYTE> InquiryInventory(const StoragePortDef& port);

} // namespace platform::storage
