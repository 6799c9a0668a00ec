/*
 * Answers the device control requests of the two simulated drivers from the computer's shared,
 * read-only hardware profile. Each DeviceControl zeroes the returned count, dispatches on the
 * control code, decodes and range-checks the caller's record, and only then consults the profile's
 * flags and PCI functions.
 */
#include "platform/devices/internal/SimulatedDrivers.h"

#include "platform/devices/DetectionDriver.h"
#include "platform/devices/HardwareImages.h"
#include "platform/devices/HealthDriver.h"
#include "platform/memory/LockedMemory.h"
#include "platform/win32/WinError.h"

#include <cstring>

namespace platform::devices {

DWORD SimulatedHealthDriver::DeviceControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                                           DWORD& returned) {
    returned = 0;
    switch (code) {
    case IOCTL_VLTHLTH_READ_ROM:
        return ReadRom(out, outSize, returned);
    case IOCTL_VLTHLTH_QUERY_SLOT:
        return QuerySlot(in, inSize, out, outSize, returned);
    default:
        return ERROR_INVALID_FUNCTION;
    }
}

DWORD SimulatedHealthDriver::ReadRom(void* out, DWORD outSize, DWORD& returned) const {
    RomReadRequest request;
    // Decoding comes before the flag test, so a short buffer reports ERROR_INSUFFICIENT_BUFFER
    // even when the profile turns ROM reads off. The request record sits in the output buffer; the
    // ROM bytes go to the record's destination address.
    if (!DecodeRomReadRequest(out, outSize, request)) {
        return ERROR_INSUFFICIENT_BUFFER;
    }
    if (!m_profile->healthRomRead) {
        return ERROR_INVALID_FUNCTION;
    }
    // The read must lie inside the ROM window. Length is compared with the room left after the
    // start instead of adding the two, so a start 0x100 bytes past kRomBase allows at most
    // kRomSize - 0x100 bytes.
    if (request.physicalAddress < kRomBase || request.length == 0 ||
        request.length > kRomSize - (request.physicalAddress - kRomBase)) {
        return ERROR_INVALID_PARAMETER; // only the ROM is readable
    }
    std::vector<BYTE> rom = RomImage(*m_profile);
    if (!platform::WriteLockedMemory(request.destination, rom.data() + (request.physicalAddress - kRomBase),
                                     request.length)) {
        return ERROR_NOACCESS;
    }
    // This is the size of the request record, not the count of ROM bytes copied.
    returned = kRomReadRequestSize;
    return ERROR_SUCCESS;
}

DWORD SimulatedHealthDriver::QuerySlot(const void* in, DWORD inSize, void* out, DWORD outSize,
                                       DWORD& returned) const {
    SlotQuery query;
    if (!DecodeSlotQuery(in, inSize, query)) {
        return ERROR_INVALID_PARAMETER;
    }
    if (outSize < kSlotQuerySize) {
        return ERROR_INSUFFICIENT_BUFFER;
    }
    if (!m_profile->healthSlotQuery) {
        return ERROR_INVALID_FUNCTION;
    }
    // The device/function byte is split back apart. For device 3, function 1 the byte is 0x19, and
    // 0x19 >> 3 = 3 and 0x19 & 7 = 1. The reply is the same record with the slot filled in.
    const PciFunctionDef* function = m_profile->FindFunction(
        query.bus, static_cast<BYTE>(query.deviceFunction >> 3), query.deviceFunction & 7);
    query.slot = function != nullptr ? function->slot : kUnknownSlot;
    BYTE reply[kSlotQuerySize];
    EncodeSlotQuery(query, reply);
    std::memcpy(out, reply, kSlotQuerySize);
    returned = kSlotQuerySize;
    return ERROR_SUCCESS;
}

DWORD SimulatedDetectionDriver::DeviceControl(DWORD code, const void* in, DWORD inSize, void* out,
                                              DWORD outSize, DWORD& returned) {
    returned = 0;
    if (code != IOCTL_NETDTECT_READ_CONFIG) {
        return ERROR_INVALID_FUNCTION;
    }
    PciConfigRead request;
    if (!DecodePciConfigRead(in, inSize, request)) {
        return ERROR_INVALID_PARAMETER;
    }
    // The slot word carries the device in bits 0 to 4 and the function above them, so 0x23 is
    // device 3, function 1. Fields wider than a byte are refused rather than truncated, and offset
    // 0x3C allows at most kConfigurationSpaceSize - 0x3C bytes.
    if (request.bus > 255 || request.slotWord > 0xFF || request.length == 0 ||
        request.offset >= kConfigurationSpaceSize ||
        request.length > kConfigurationSpaceSize - request.offset) {
        return ERROR_INVALID_PARAMETER;
    }
    if (outSize < request.length) {
        return ERROR_INSUFFICIENT_BUFFER;
    }
    const PciFunctionDef* function =
        m_profile->FindFunction(static_cast<BYTE>(request.bus), static_cast<BYTE>(request.slotWord & 0x1F),
                                static_cast<BYTE>(request.slotWord >> 5));
    std::array<BYTE, kConfigurationSpaceSize> space = ConfigurationSpace(*m_profile, function);
    std::memcpy(out, space.data() + request.offset, request.length);
    returned = request.length;
    return ERROR_SUCCESS;
}

} // namespace platform::devices
