// The simulated health and detection drivers as a caller meets them through their request
// records: every record checked for size before it is read, the ROM written only into memory
// the caller locked, configuration headers of present, absent and bridge functions; and the
// global heap, memory locking and ANSI conversion the machine identification relies on.
#include "platform/devices/DetectionDriver.h"
#include "platform/devices/HardwareImages.h"
#include "platform/devices/HealthDriver.h"
#include "platform/devices/internal/SimulatedDrivers.h"
#include "platform/memory/GlobalMemory.h"
#include "platform/memory/LockedMemory.h"
#include "platform/text/CodePage.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace platform::devices;

// Copies the third default function, changing only its function number and slot, so its device
// gains a second function. Adds a bridge of class 6, subclass 4 at device 14 that leads to bus 2.
std::shared_ptr<const HardwareProfile> Profile() {
    HardwareProfile profile = DefaultHardware();
    PciFunctionDef second = profile.functions[2];
    second.function = 1;
    second.slot = 9;
    profile.functions.push_back(second); // device 11 becomes a two-function device
    PciFunctionDef bridge;
    bridge.device = 14;
    bridge.bridge = true;
    bridge.vendor = 0x1011;
    bridge.deviceId = 0x0024;
    bridge.baseClass = 6;
    bridge.subClass = 4;
    bridge.secondaryBus = 2;
    bridge.slot = 5;
    profile.functions.push_back(bridge);
    return std::make_shared<const HardwareProfile>(profile);
}

// `code`, `inSize` and `outSize` are passed to DeviceControl as they are; `status` is the result
// it must return.
struct ControlCase {
    const char* what;
    DWORD code;
    DWORD inSize;
    DWORD outSize;
    DWORD status;
};

TEST(SimulatedDrivers, RequestsAndRepliesAreCheckedForSizeBeforeUse) {
    SimulatedHealthDriver health(Profile());
    SimulatedDetectionDriver detection(Profile());
    // Room for every record, filled with a well-formed request of each kind.
    std::array<BYTE, 64> in{};
    std::array<BYTE, 256> out{};
    // A slot query needs 4 bytes each way. A short input gives ERROR_INVALID_PARAMETER and a short
    // output gives ERROR_INSUFFICIENT_BUFFER. A ROM read carries its request in the output buffer,
    // so 11 output bytes with no input is a short request.
    const ControlCase healthCases[] = {
        {"slot query", IOCTL_VLTHLTH_QUERY_SLOT, 4, 4, ERROR_SUCCESS},
        {"slot query, short input", IOCTL_VLTHLTH_QUERY_SLOT, 3, 4, ERROR_INVALID_PARAMETER},
        {"slot query, short output", IOCTL_VLTHLTH_QUERY_SLOT, 4, 3, ERROR_INSUFFICIENT_BUFFER},
        {"ROM read, short request", IOCTL_VLTHLTH_READ_ROM, 0, 11, ERROR_INSUFFICIENT_BUFFER},
        {"unknown code", 0x720E8, 4, 4, ERROR_INVALID_FUNCTION},
    };
    for (const ControlCase& c : healthCases) {
        // Each case starts from the same well-formed query for bus 0, device 11, function 0, so
        // only the sizes differ.
        in.fill(0);
        BYTE query[kSlotQuerySize];
        EncodeSlotQuery({0, DeviceFunctionByte(11, 0), 0}, query);
        std::memcpy(in.data(), query, sizeof(query));
        // 0xAA marks every byte, so a write beyond the offered size shows at out[c.outSize].
        out.fill(0xAA);
        // `returned` starts at 99, so a failure has to set it to 0 itself.
        DWORD returned = 99;
        EXPECT_EQ(health.DeviceControl(c.code, in.data(), c.inSize, out.data(), c.outSize, returned),
                  c.status)
            << c.what;
        if (c.status != ERROR_SUCCESS) {
            EXPECT_EQ(returned, 0u) << c.what;
            EXPECT_EQ(out[c.outSize], 0xAA) << c.what << ": written past the output";
        }
    }
    // A configuration read needs a 16-byte request and room for the 64 bytes it asks for. The
    // detection driver does not know the health code.
    const ControlCase detectionCases[] = {
        {"header", IOCTL_NETDTECT_READ_CONFIG, 16, 64, ERROR_SUCCESS},
        {"short request", IOCTL_NETDTECT_READ_CONFIG, 15, 64, ERROR_INVALID_PARAMETER},
        {"short output", IOCTL_NETDTECT_READ_CONFIG, 16, 63, ERROR_INSUFFICIENT_BUFFER},
        {"health code", IOCTL_VLTHLTH_QUERY_SLOT, 16, 64, ERROR_INVALID_FUNCTION},
    };
    for (const ControlCase& c : detectionCases) {
        BYTE request[kPciConfigReadSize];
        // Request fields are bus, slot word, offset and length: here the first 64 bytes of device
        // 11, function 0.
        EncodePciConfigRead({0, PciSlotWord(11, 0), 0, 64}, request);
        std::memcpy(in.data(), request, sizeof(request));
        out.fill(0xAA);
        DWORD returned = 99;
        EXPECT_EQ(detection.DeviceControl(c.code, in.data(), c.inSize, out.data(), c.outSize, returned),
                  c.status)
            << c.what;
        // A success reports the 64 bytes asked for. Unlike the health loop, the byte past the
        // output is checked on success too.
        EXPECT_EQ(returned, c.status == ERROR_SUCCESS ? 64u : 0u) << c.what;
        EXPECT_EQ(out[c.outSize], 0xAA) << c.what << ": written past the output";
    }
}

struct ConfigReadCase {
    PciConfigRead request;
    DWORD status;
};

TEST(SimulatedDrivers, ConfigurationReadsStayInsideTheConfigurationSpace) {
    SimulatedDetectionDriver detection(Profile());
    // Offset 192 + 64 = 256 ends exactly at the end of the space, while 193 + 64 = 257 goes one
    // past it. Offset 256 starts beyond the space, and length 0 is refused. Bus 256 and slot word
    // 0x100 are both refused. 0xFFFFFFC0 + 0x80 wraps to 0x40 in 32 bits, so only a check that
    // does not rely on the sum catches it.
    const ConfigReadCase cases[] = {
        {{0, PciSlotWord(11, 0), 192, 64}, ERROR_SUCCESS},
        {{0, PciSlotWord(11, 0), 193, 64}, ERROR_INVALID_PARAMETER},
        {{0, PciSlotWord(11, 0), 256, 1}, ERROR_INVALID_PARAMETER},
        {{0, PciSlotWord(11, 0), 0, 0}, ERROR_INVALID_PARAMETER},
        {{256, 0, 0, 64}, ERROR_INVALID_PARAMETER},
        {{0, 0x100, 0, 64}, ERROR_INVALID_PARAMETER},
        {{0, PciSlotWord(11, 0), 0xFFFFFFC0, 0x80}, ERROR_INVALID_PARAMETER}, // wraps around
    };
    for (const ConfigReadCase& c : cases) {
        BYTE request[kPciConfigReadSize];
        EncodePciConfigRead(c.request, request);
        std::array<BYTE, 256> out{};
        DWORD returned = 0;
        EXPECT_EQ(detection.DeviceControl(IOCTL_NETDTECT_READ_CONFIG, request, sizeof(request), out.data(),
                                          static_cast<DWORD>(out.size()), returned),
                  c.status)
            << c.request.offset << "+" << c.request.length;
    }
}

TEST(SimulatedDrivers, HeadersOfPresentAbsentMultiFunctionAndBridgeFunctions) {
    std::shared_ptr<const HardwareProfile> profile = Profile();
    // Builds the header even for a location FindFunction does not find, as device 20 below shows.
    auto header = [&](BYTE bus, BYTE device, BYTE function) {
        return ConfigurationSpace(*profile, profile->FindFunction(bus, device, function));
    };
    auto nic = header(0, 11, 0);
    // Standard header offsets: vendor and device id little-endian at 0 and 2, subclass at 10, base
    // class at 11, header type at 14 with bit 0x80 for multi-function, subsystem id at 46. For a
    // bridge, the secondary bus is at 25.
    EXPECT_EQ(nic[0] | (nic[1] << 8), 0x10B7);
    EXPECT_EQ(nic[2] | (nic[3] << 8), 0x9000);
    EXPECT_EQ(nic[11], 2);
    EXPECT_EQ(nic[14], 0x80) << "multi-function";
    EXPECT_EQ(nic[46] | (nic[47] << 8), 0x9000) << "subsystem";
    // Device 12 has one function, so its header type has no multi-function bit.
    EXPECT_EQ(header(0, 12, 0)[14], 0x00);
    auto bridge = header(0, 14, 0);
    EXPECT_EQ(bridge[11], 6);
    EXPECT_EQ(bridge[10], 4);
    EXPECT_EQ(bridge[14], 0x01);
    EXPECT_EQ(bridge[25], 2) << "secondary bus";
    auto absent = header(0, 20, 0);
    // An absent function reads back 0xFFFF as its vendor.
    EXPECT_EQ(absent[0] | (absent[1] << 8), 0xFFFF);
}

TEST(SimulatedDrivers, TheRomIsWrittenOnlyIntoLockedMemoryInsideTheBlock) {
    SimulatedHealthDriver health(Profile());
    // GPTR gives a fixed, zero-filled block.
    HGLOBAL block = GlobalAlloc(GPTR, 0xFFFF);
    ASSERT_NE(block, nullptr);
    // The ROM request carries the destination as a 32-bit address, so the pointer has to survive
    // the round trip.
    const DWORD address = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(block));
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block), address) << "a global block's address fits 32 bits";

    auto read = [&](RomReadRequest request) {
        BYTE record[kRomReadRequestSize];
        EncodeRomReadRequest(request, record);
        DWORD returned = 0;
        return health.DeviceControl(IOCTL_VLTHLTH_READ_ROM, nullptr, 0, record, sizeof(record), returned);
    };
    // Lock state is checked first. Once locked, address + 1 with 0xFFFF bytes ends one byte past
    // the lock. The ROM bounds are checked next: 0xFFF0 + 17 = 0x10001 bytes past kRomBase.
    EXPECT_EQ(read({kRomBase, 0xFFFF, address}), ERROR_NOACCESS) << "not locked";
    ASSERT_TRUE(VirtualLock(block, 0xFFFF));
    EXPECT_EQ(read({kRomBase, 0xFFFF, address + 1}), ERROR_NOACCESS) << "one byte past the lock";
    EXPECT_EQ(read({kRomBase - 1, 16, address}), ERROR_INVALID_PARAMETER) << "below the ROM";
    EXPECT_EQ(read({kRomBase + 0xFFF0, 17, address}), ERROR_INVALID_PARAMETER) << "past the ROM";
    EXPECT_EQ(read({kRomBase, 0xFFFF, address}), ERROR_SUCCESS);
    const std::vector<BYTE> rom = RomImage(*Profile());
    // The whole destination must equal the profile's ROM image byte for byte.
    EXPECT_EQ(std::memcmp(block, rom.data(), 0xFFFF), 0);
    EXPECT_TRUE(VirtualUnlock(block, 0xFFFF));
    // Unlocking takes the block out of reach again, so lock state is tracked per call.
    EXPECT_EQ(read({kRomBase, 0xFFFF, address}), ERROR_NOACCESS) << "unlocked again";
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(GlobalMemory, BlocksLocksAndTheirErrors) {
    HGLOBAL block = GlobalAlloc(GPTR, 100);
    ASSERT_NE(block, nullptr);
    const BYTE* bytes = static_cast<const BYTE*>(block);
    EXPECT_TRUE(std::all_of(bytes, bytes + 100, [](BYTE b) { return b == 0; }));

    // 50 + 51 = 101 bytes ends one past the 100-byte block. A zero length is invalid. Unlocking a
    // block never locked gives ERROR_NOT_LOCKED. A stack variable is not a global block.
    EXPECT_FALSE(VirtualLock(static_cast<BYTE*>(block) + 50, 51));
    EXPECT_EQ(GetLastError(), ERROR_NOACCESS);
    EXPECT_FALSE(VirtualLock(block, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(VirtualUnlock(block, 100));
    EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
    int local = 0;
    EXPECT_FALSE(VirtualLock(&local, sizeof(local)));

    EXPECT_EQ(GlobalAlloc(0x0002, 10), nullptr); // a movable block is not offered
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GlobalFree(block), nullptr);
    // A second free returns the handle itself and sets ERROR_INVALID_HANDLE.
    EXPECT_EQ(GlobalFree(block), block) << "freed twice";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

struct ConversionCase {
    const char* what;
    UINT codePage;
    DWORD flags;
    std::vector<char> input;
    // With -1 the count runs through the NUL and includes it, so "AB" gives 3.
    int inputSize; // -1: up to the NUL
    // 0 means no output buffer is passed, which asks only for the needed size.
    int outputRoom;
    int result;
    DWORD error;
    std::u16string output;
};

TEST(CodePage, MultiByteToWideCharOfTheAnsiCodePage) {
    // "no room" needs 3 characters but offers 2. Code page 65001, MB_COMPOSITE and a zero-length
    // input are each refused with their own error.
    const ConversionCase cases[] = {
        {"with its NUL",
         CP_ACP,
         MB_PRECOMPOSED,
         {'A', 'B', 0},
         -1,
         8,
         3,
         ERROR_SUCCESS,
         std::u16string(u"AB\0", 3)},
        {"counted", CP_ACP, MB_PRECOMPOSED, {'A', 'B', 0}, 2, 8, 2, ERROR_SUCCESS, u"AB"},
        {"size only", CP_ACP, MB_PRECOMPOSED, {'A', 'B', 0}, -1, 0, 3, ERROR_SUCCESS, u""},
        {"Windows-1252", 1252, 0, {'\x80', '\xE9', '\x9F'}, 3, 8, 3, ERROR_SUCCESS, u"\u20AC\u00E9\u0178"},
        {"no room", CP_ACP, MB_PRECOMPOSED, {'A', 'B', 'C'}, 3, 2, 0, ERROR_INSUFFICIENT_BUFFER, u""},
        {"another code page", 65001, 0, {'A'}, 1, 8, 0, ERROR_INVALID_PARAMETER, u""},
        {"composite", CP_ACP, MB_COMPOSITE, {'A'}, 1, 8, 0, ERROR_INVALID_FLAGS, u""},
        {"empty input", CP_ACP, 0, {'A'}, 0, 8, 0, ERROR_INVALID_PARAMETER, u""},
        {"undefined byte, checked",
         CP_ACP,
         MB_ERR_INVALID_CHARS,
         {'\x81'},
         1,
         8,
         0,
         ERROR_NO_UNICODE_TRANSLATION,
         u""},
    };
    for (const ConversionCase& c : cases) {
        // Nine slots filled with '#' leave output[outputRoom] (at most 8) as an untouched
        // sentinel.
        std::array<WCHAR, 9> output{};
        output.fill(u'#');
        // Seeding 12345 means a failure must set its own code; on success the last error is not
        // checked.
        SetLastError(12345);
        int result = MultiByteToWideChar(c.codePage, c.flags, c.input.data(), c.inputSize,
                                         c.outputRoom == 0 ? nullptr : output.data(), c.outputRoom);
        EXPECT_EQ(result, c.result) << c.what;
        if (result == 0) {
            EXPECT_EQ(GetLastError(), c.error) << c.what;
        }
        if (c.outputRoom > 0) {
            // Only the first `result` characters are compared, so a failure compares an empty
            // string.
            EXPECT_EQ(std::u16string(output.data(), static_cast<std::size_t>(result)), c.output) << c.what;
            EXPECT_EQ(output[static_cast<std::size_t>(c.outputRoom)], u'#')
                << c.what << ": written past the room";
        }
    }
}

} // namespace
