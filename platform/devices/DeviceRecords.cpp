// The little-endian records of the health and detection drivers.
#include "platform/devices/DetectionDriver.h"
#include "platform/devices/HealthDriver.h"

namespace platform::devices {
namespace {

// Writes the least significant byte first: 0x12345678 becomes 78 56 34 12.
void Put32(BYTE* at, DWORD value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<BYTE>(value >> (8 * i));
    }
}

// Reassembles four bytes, least significant first; it is the inverse of Put32.
DWORD Get32(const BYTE* at) {
    return static_cast<DWORD>(at[0]) | (static_cast<DWORD>(at[1]) << 8) | (static_cast<DWORD>(at[2]) << 16) |
           (static_cast<DWORD>(at[3]) << 24);
}

} // namespace

// Three words go at offsets 0, 4 and 8, in the field order of RomReadRequest.
void EncodeRomReadRequest(const RomReadRequest& request, BYTE (&out)[kRomReadRequestSize]) {
    Put32(out, request.physicalAddress);
    Put32(out + 4, request.length);
    Put32(out + 8, request.destination);
}

// Refuses a null or short buffer; bytes past the record are ignored.
bool DecodeRomReadRequest(const void* data, DWORD size, RomReadRequest& request) {
    if (data == nullptr || size < kRomReadRequestSize) {
        return false;
    }
    const BYTE* at = static_cast<const BYTE*>(data);
    request = {Get32(at), Get32(at + 4), Get32(at + 8)};
    return true;
}

// Three single bytes, with the fourth always written as zero.
void EncodeSlotQuery(const SlotQuery& query, BYTE (&out)[kSlotQuerySize]) {
    out[0] = query.bus;
    out[1] = query.deviceFunction;
    out[2] = query.slot;
    out[3] = 0;
}

// Takes the first three bytes and ignores the fourth.
bool DecodeSlotQuery(const void* data, DWORD size, SlotQuery& query) {
    if (data == nullptr || size < kSlotQuerySize) {
        return false;
    }
    const BYTE* at = static_cast<const BYTE*>(data);
    query = {at[0], at[1], at[2]};
    return true;
}

void EncodePciConfigRead(const PciConfigRead& request, BYTE (&out)[kPciConfigReadSize]) {
    Put32(out, request.bus);
    Put32(out + 4, request.slotWord);
    Put32(out + 8, request.offset);
    Put32(out + 12, request.length);
}

// Follows the same rule as the ROM request: at least 16 bytes, with the four words read in the
// order of DetectionDriver.h's layout.
bool DecodePciConfigRead(const void* data, DWORD size, PciConfigRead& request) {
    if (data == nullptr || size < kPciConfigReadSize) {
        return false;
    }
    const BYTE* at = static_cast<const BYTE*>(data);
    request = {Get32(at), Get32(at + 4), Get32(at + 8), Get32(at + 12)};
    return true;
}

} // namespace platform::devices
