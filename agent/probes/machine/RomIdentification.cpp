/*
 * Reads this computer's machine name from the system ROM through the health driver.
 * ReadRomMachineName opens the driver, allocates and locks a fixed, zero-filled global block, and
 * sends a read request that carries the block's address. It then hands the filled block to
 * FindRomMachineName, which locates the first signature and walks the type-length entries after
 * it. The ANSI name it returns is converted with the system code page.
 */
#include "agent/probes/machine/RomIdentification.h"

#include "agent/probes/ScopedResources.h"
#include "platform/devices/DeviceIoControl.h"
#include "platform/devices/HealthDriver.h"
#include "platform/files/CreateFile.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/CodePage.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace agent::probes {
namespace {

constexpr DWORD kRomAddress = 0xF0000;
constexpr BYTE kEndEntry = 0x00;
constexpr BYTE kMachineNameEntry = 0x10;
constexpr std::string_view kSignature = "!SIT";
constexpr std::size_t kNameBufferSize = 256;

// Returns the offset of the first place where the four case-folded bytes equal kSignature as
// written, or rom.size() when there is none; that includes a span shorter than 4 bytes.
std::size_t FindSignature(std::span<const BYTE> rom) {
    for (std::size_t at = 0; at + kSignature.size() <= rom.size(); ++at) {
        bool match = true;
        for (std::size_t i = 0; i < kSignature.size() && match; ++i) {
            match = platform::FoldCase(static_cast<char>(rom[at + i])) == kSignature[i];
        }
        if (match) {
            return at;
        }
    }
    return rom.size();
}

} // namespace

std::optional<std::string> FindRomMachineName(std::span<const BYTE> rom) {
    std::size_t signature = FindSignature(rom);
    if (signature == rom.size()) {
        return std::nullopt;
    }
    std::size_t at = signature + kSignature.size();
    // Each step needs a type byte and a length byte. For example, after the signature the bytes
    // 0x10, 5, A, B, C, 0, x give the name ABC, stopping at its NUL, while an entry 0x01, 3 is
    // skipped by moving 5 bytes on.
    while (at + 2 <= rom.size() && rom[at] != kEndEntry) {
        std::size_t length = rom[at + 1];
        if (length > rom.size() - (at + 2)) {
            return std::nullopt; // the entry runs past the bytes read
        }
        if (rom[at] == kMachineNameEntry) {
            if (length > kMaxRomMachineName) {
                return std::nullopt;
            }
            std::string name;
            for (std::size_t i = 0; i < length && rom[at + 2 + i] != 0; ++i) {
                name.push_back(static_cast<char>(rom[at + 2 + i]));
            }
            return name;
        }
        at += length + 2;
    }
    return std::nullopt;
}

std::optional<std::u16string> ReadRomMachineName() {
    ScopedFile driver(CreateFileW(kHealthDevicePath, GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!driver) {
        return std::nullopt;
    }
    // GPTR gives fixed, zero-filled memory, so a read that leaves the block untouched finds no
    // signature and yields nullopt.
    ScopedGlobal buffer(GlobalAlloc(GPTR, kRomReadLength));
    if (!buffer) {
        return std::nullopt;
    }
    ScopedLock locked(buffer.Get(), kRomReadLength);
    if (!locked.Locked()) {
        return std::nullopt;
    }
    // The block's address fits the request's 32-bit field (GlobalAlloc keeps it below 4 GB).
    platform::devices::RomReadRequest request{
        kRomAddress, kRomReadLength, static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(buffer.Get()))};
    BYTE record[platform::devices::kRomReadRequestSize];
    platform::devices::EncodeRomReadRequest(request, record);
    DWORD returned = 0;
    // The ROM bytes arrive in the global block that the request names, not in record, which is why
    // the block is parsed next.
    if (!DeviceIoControl(driver.Get(), IOCTL_VLTHLTH_READ_ROM, nullptr, 0, record, sizeof(record), &returned,
                         nullptr)) {
        return std::nullopt;
    }
    std::optional<std::string> name =
        FindRomMachineName(std::span<const BYTE>(static_cast<const BYTE*>(buffer.Get()), kRomReadLength));
    if (!name) {
        return std::nullopt;
    }
    // The name has at most 253 bytes, so the zeroed 256-byte array always ends in NULs; the whole
    // array is converted, and the u16string stops at the first NUL.
    std::array<CHAR, kNameBufferSize> ansi{};
    name->copy(ansi.data(), kNameBufferSize - 1);
    std::array<WCHAR, kNameBufferSize> wide{};
    int converted = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, ansi.data(), static_cast<int>(ansi.size()),
                                        wide.data(), static_cast<int>(wide.size()));
    if (converted == 0) {
        return std::nullopt;
    }
    return std::u16string(wide.data());
}

} // namespace agent::probes
