/*
 * Builds the byte images the simulated hardware returns, each from a HardwareProfile alone. These
 * are a PCI function's 256-byte configuration space, the 64 KB ROM image with its identification
 * table, and the EISA configuration data. Multi-byte values are written little-endian by Put16 and
 * Put32. Raw bytes given in the profile replace the built ROM and EISA images.
 */
#include "platform/devices/HardwareImages.h"

#include "platform/devices/EisaId.h"

#include <algorithm>
#include <string_view>

namespace platform::devices {
namespace {

constexpr BYTE kMultiFunction = 0x80;
constexpr BYTE kBridgeLayout = 0x01;
constexpr std::string_view kRomVersion = "1.07";
constexpr std::string_view kSystemBoardId = "VLT0001";
constexpr std::string_view kSystemType = "SYSTEM, "; // the board text starts 8 bytes after "SYSTEM"
constexpr std::size_t kFunctionTypeOffset = 35;
constexpr BYTE kEisaSlotEmpty = 0x80;
constexpr DWORD kEisaInterface = 2;         // the bus type of the resource list
constexpr BYTE kDeviceSpecificResource = 5; // its one partial resource: the slot records

void Put16(BYTE* at, WORD value) {
    at[0] = static_cast<BYTE>(value);
    at[1] = static_cast<BYTE>(value >> 8);
}

void Put32(BYTE* at, DWORD value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<BYTE>(value >> (8 * i));
    }
}

// True when the device has any function other than 0. Every function of a multi-function device,
// function 0 included, therefore gets the multi-function bit.
bool HasMoreFunctions(const HardwareProfile& profile, const PciFunctionDef& function) {
    return std::any_of(profile.functions.begin(), profile.functions.end(), [&](const PciFunctionDef& other) {
        return other.bus == function.bus && other.device == function.device && other.function != 0;
    });
}

void AppendText(std::vector<BYTE>& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

// Each slot starts with a zeroed 12-byte header. An empty slot is that header with its first byte
// 0x80 and nothing else; an occupied one also gets a 320-byte function record.
void AppendSlot(std::vector<BYTE>& out, std::string_view boardId, std::string_view typeText) {
    std::size_t header = out.size();
    out.resize(header + kEisaSlotHeaderSize, 0);
    if (boardId.empty()) {
        out[header] = kEisaSlotEmpty;
        return;
    }
    out[header + 2] = 1; // revision 1.0
    out[header + 6] = 1; // one function record
    Put32(&out[header + 8], CompressEisaId(boardId));
    std::size_t function = out.size();
    out.resize(function + kEisaFunctionSize, 0);
    Put32(&out[function], CompressEisaId(boardId));
    // The type text is cut at 320 - 35 - 1 = 284 bytes, so the record's last byte stays zero.
    std::copy_n(typeText.begin(), std::min(typeText.size(), kEisaFunctionSize - kFunctionTypeOffset - 1),
                out.begin() + static_cast<std::ptrdiff_t>(function + kFunctionTypeOffset));
}

} // namespace

std::array<BYTE, kConfigurationSpaceSize> ConfigurationSpace(const HardwareProfile& profile,
                                                             const PciFunctionDef* function) {
    std::array<BYTE, kConfigurationSpaceSize> space{};
    // No function means nothing answers: 0xFF everywhere, which reads as vendor 0xFFFF.
    if (function == nullptr) {
        space.fill(0xFF);
        return space;
    }
    BYTE* at = space.data();
    Put16(at + 0, function->vendor);
    Put16(at + 2, function->deviceId);
    Put16(at + 4, 0x0007); // I/O, memory and bus master enabled
    Put16(at + 6, 0x0280);
    at[8] = 1; // revision
    at[10] = function->subClass;
    at[11] = function->baseClass;
    at[12] = 8;    // cache line size
    at[13] = 0x40; // latency timer
    // Offset 14 is the header type, with the multi-function flag in bit 7 and the bridge layout in
    // bit 0.
    at[14] = static_cast<BYTE>((HasMoreFunctions(profile, *function) ? kMultiFunction : 0) |
                               (function->bridge ? kBridgeLayout : 0));
    if (function->bridge) {
        at[24] = function->bus;
        // Secondary and subordinate bus are both secondaryBus, so the bridge's range covers only
        // its own secondary bus.
        at[25] = function->secondaryBus;
        at[26] = function->secondaryBus;
        at[27] = 0x40;
    } else {
        Put16(at + 44, function->subsystemVendor);
        Put16(at + 46, function->subsystem);
        at[60] = static_cast<BYTE>(9 + function->device % 4); // interrupt line
        at[61] = 1;                                           // interrupt pin A
    }
    return space;
}

std::vector<BYTE> RomImage(const HardwareProfile& profile) {
    std::vector<BYTE> rom(kRomSize, 0);
    if (profile.romRaw) {
        // Raw bytes go to the start of the ROM and the rest stays zero; ReadRom keeps them shorter
        // than kRomSize.
        std::copy(profile.romRaw->begin(), profile.romRaw->end(), rom.begin());
        return rom;
    }
    // An empty signature means no identification table, so the ROM stays all zeros.
    if (profile.romSignature.empty()) {
        return rom;
    }
    std::vector<BYTE> table;
    AppendText(table, profile.romSignature);
    table.push_back(kRomEntryVersion);
    // Each entry is a type byte, a length byte that counts the trailing NUL, the text, then the
    // NUL. The version entry takes 1 + 1 + 4 + 1 = 7 bytes.
    table.push_back(static_cast<BYTE>(kRomVersion.size() + 1));
    AppendText(table, kRomVersion);
    table.push_back(0);
    if (profile.romName) {
        table.push_back(kRomEntryMachineName);
        table.push_back(static_cast<BYTE>(profile.romName->size() + 1));
        AppendText(table, *profile.romName);
        table.push_back(0);
    }
    table.push_back(kRomEntryEnd);
    table.push_back(0);
    // The offset is clamped so the whole table fits. With an 11-character name the table is 4 + 7
    // + 14 + 2 = 27 bytes and starts no later than 65509.
    std::size_t offset = std::min<std::size_t>(profile.romTableOffset, kRomSize - table.size());
    std::copy(table.begin(), table.end(), rom.begin() + static_cast<std::ptrdiff_t>(offset));
    return rom;
}

std::vector<BYTE> EisaConfigurationData(const HardwareProfile& profile) {
    if (profile.eisaRaw) {
        return *profile.eisaRaw;
    }
    // The 32-byte resource header is reserved first and filled after the slots, once their total
    // length is known.
    std::vector<BYTE> data(kEisaResourceHeaderSize, 0);
    std::string systemType(kSystemType);
    systemType += profile.board;
    AppendSlot(data, kSystemBoardId, systemType);
    for (const EisaSlotDef& slot : profile.eisaSlots) {
        AppendSlot(data, slot.boardId, "");
    }
    // The resource list: one full descriptor of the EISA bus whose one device-specific partial
    // descriptor holds the slot records that follow.
    Put32(&data[0], kEisaInterface);
    Put32(&data[12], 1);
    data[16] = kDeviceSpecificResource;
    // The length counts only the slot records. The system board alone gives 12 + 320 = 332, plus
    // 12 for each empty slot and 332 for each occupied one.
    Put32(&data[20], static_cast<DWORD>(data.size() - kEisaResourceHeaderSize));
    return data;
}

} // namespace platform::devices
