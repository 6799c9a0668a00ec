// The storage devices of a lab computer as the agent meets them through CreateFileW and
// DeviceIoControl: the miniport answers of a port and of a drive behind it, capabilities, the
// inquiry inventory that outgrows a first buffer, the array controller's identify command,
// REQUEST SENSE, the drive layout and partition information; every reply checked against the
// caller's buffer before anything is written.
#include "platform/devices/DeviceIoControl.h"
#include "platform/memory/GlobalMemory.h"
#include "platform/memory/LockedMemory.h"
#include "platform/storage/ArrayController.h"
#include "platform/storage/DiskIoctl.h"
#include "platform/storage/MiniportRequests.h"
#include "platform/storage/ScsiIoctl.h"
#include "platform/win32/WinError.h"
#include "tests/storage/StorageLab.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using storagetest::Control;
using storagetest::ControlResult;
using storagetest::MiniportRequest;
using storagetest::OpenDevice;

// The bytes are copied with memcpy, so offsets need not be aligned for T. The caller keeps offset
// plus sizeof(T) within the bytes.
template <typename T> T ReadAt(const std::vector<BYTE>& bytes, std::size_t offset) {
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof(value));
    return value;
}

// Exactly `length` bytes are kept, including padding spaces and embedded NULs, so fixed-width
// fields compare whole.
std::string TextAt(const std::vector<BYTE>& bytes, std::size_t offset, std::size_t length) {
    return std::string(reinterpret_cast<const char*>(bytes.data() + offset), length);
}

class StorageDevices : public testing::Test {
protected:
    // The lab and the act-as-NODE1 scope live for each test, and NODE1's devices are the ones
    // opened.
    storagetest::StorageLab m_lab;
    storagetest::ActAsComputer m_node1{m_lab, "NODE1"};
};

// One request: the device name to open, the control code, the input bytes, the output size, and
// the expected status. The returned count is checked only on success; on failure it must be zero.
struct RequestCase {
    const char* what;
    const char16_t* device;
    DWORD code;
    std::vector<BYTE> in;
    DWORD outSize;
    DWORD status;
    DWORD returned; // on success
};

TEST_F(StorageDevices, AnswerTheirRequestsAndRefuseShortBuffers) {
    // Each request is a miniport header carrying a driver's signature and control code, followed
    // by that many bytes of data.
    const std::vector<BYTE> probe = MiniportRequest(kFcmpSignature, FCMP_CONTROL_PROBE, kFcmpProbeDataLength);
    const std::vector<BYTE> version =
        MiniportRequest(kFcmpSignature, FCMP_CONTROL_DRIVER_VERSION, kFcmpVersionDataLength);
    const std::vector<BYTE> revision =
        MiniportRequest(kLp6000Signature, LP6000_CONTROL_DRIVER_REVISION, kLp6000RevisionDataLength);
    // Only the first 27 bytes of the probe are kept, cutting it inside its header as the case name
    // says.
    std::vector<BYTE> shortHeader(probe.begin(), probe.begin() + 27);
    // The last byte is dropped, so the data length the header names runs past the input that was
    // sent.
    std::vector<BYTE> probeLongerThanBuffer(probe.begin(), probe.end() - 1);
    // A signature meant for the other driver gives ERROR_INVALID_FUNCTION, and a shared drive
    // passes probes to its port. The scsi0 inventory needs 4 + 2*8 + 401*48 = 19268 bytes, so
    // 16384 fails and 32768 works. The drive layout is 8 + 4*32 = 136 bytes, so 135 fails.
    // Partition information needs 32 bytes, so 31 fails.
    const RequestCase cases[] = {
        {"port probe", u"FibreArray0:0", IOCTL_SCSI_MINIPORT, probe, 60, ERROR_SUCCESS, 60},
        {"probe, output one byte short", u"FibreArray0:0", IOCTL_SCSI_MINIPORT, probe, 59,
         ERROR_INSUFFICIENT_BUFFER, 0},
        {"probe, data longer than the input", u"FibreArray0:0", IOCTL_SCSI_MINIPORT, probeLongerThanBuffer,
         60, ERROR_INSUFFICIENT_BUFFER, 0},
        {"probe, header cut short", u"FibreArray0:0", IOCTL_SCSI_MINIPORT, shortHeader, 60,
         ERROR_INSUFFICIENT_BUFFER, 0},
        {"version", u"FibreArray0:0", IOCTL_SCSI_MINIPORT, version, 128, ERROR_SUCCESS, 128},
        {"LP6000 request to the FCM&P driver", u"FibreArray0:0", IOCTL_SCSI_MINIPORT, revision, 65900,
         ERROR_INVALID_FUNCTION, 0},
        {"LP6000 revision", u"scsi0:", IOCTL_SCSI_MINIPORT, revision, 65900, ERROR_SUCCESS, 65900},
        {"FCM&P probe to the LP6000 driver", u"scsi0:", IOCTL_SCSI_MINIPORT, probe, 60,
         ERROR_INVALID_FUNCTION, 0},
        {"probe to a shared drive: its port answers", u"E:", IOCTL_SCSI_MINIPORT, probe, 60, ERROR_SUCCESS,
         60},
        {"probe to the local drive", u"C:", IOCTL_SCSI_MINIPORT, probe, 60, ERROR_INVALID_FUNCTION, 0},
        {"probe to a vanished disk", u"H:", IOCTL_SCSI_MINIPORT, probe, 60, ERROR_NOT_READY, 0},
        {"capabilities", u"FibreArray0:0", IOCTL_SCSI_GET_CAPABILITIES, {}, 24, ERROR_SUCCESS, 24},
        {"capabilities, short",
         u"FibreArray0:0",
         IOCTL_SCSI_GET_CAPABILITIES,
         {},
         23,
         ERROR_INSUFFICIENT_BUFFER,
         0},
        {"inventory of 400 units in 16384 bytes",
         u"scsi0:",
         IOCTL_SCSI_GET_INQUIRY_DATA,
         {},
         16384,
         ERROR_NOT_ENOUGH_MEMORY,
         0},
        {"inventory in 32768 bytes",
         u"scsi0:",
         IOCTL_SCSI_GET_INQUIRY_DATA,
         {},
         32768,
         ERROR_SUCCESS,
         4 + 2 * 8 + 401 * 48},
        {"drive layout", u"E:", IOCTL_DISK_GET_DRIVE_LAYOUT, {}, 8192, ERROR_SUCCESS, 8 + 4 * 32},
        {"drive layout, short",
         u"E:",
         IOCTL_DISK_GET_DRIVE_LAYOUT,
         {},
         8 + 4 * 32 - 1,
         ERROR_INSUFFICIENT_BUFFER,
         0},
        {"partition information", u"F:", IOCTL_DISK_GET_PARTITION_INFO, {}, 8192, ERROR_SUCCESS, 32},
        {"partition information, short",
         u"F:",
         IOCTL_DISK_GET_PARTITION_INFO,
         {},
         31,
         ERROR_INSUFFICIENT_BUFFER,
         0},
        {"drive layout of a CD-ROM drive", u"D:", IOCTL_DISK_GET_DRIVE_LAYOUT, {}, 8192, ERROR_NOT_READY, 0},
        {"a disk request to a port", u"FibreArray0:0", IOCTL_DISK_RESERVE, {}, 0, ERROR_INVALID_FUNCTION, 0},
    };
    for (const RequestCase& c : cases) {
        // Every case opens its device afresh, so no case depends on a handle an earlier case used.
        platform::UniqueFileHandle device = OpenDevice(c.device);
        ASSERT_TRUE(device) << c.what;
        ControlResult result = Control(device.Get(), c.code, c.in, c.outSize);
        EXPECT_EQ(result.status, c.status) << c.what;
        EXPECT_EQ(result.returned, c.status == ERROR_SUCCESS ? c.returned : 0u) << c.what;
        if (c.status != ERROR_SUCCESS) {
            // On failure the output must come back as outSize bytes of 0xAA. Any byte the device
            // wrote into the caller's buffer would change that.
            EXPECT_EQ(result.out, std::vector<BYTE>(c.outSize, 0xAA)) << c.what << ": written on a failure";
        }
    }
}

TEST_F(StorageDevices, MiniportRepliesCarryVersionRevisionAndTheRequest) {
    platform::UniqueFileHandle port = OpenDevice(u"FibreArray0:0");
    ControlResult version =
        Control(port.Get(), IOCTL_SCSI_MINIPORT,
                MiniportRequest(kFcmpSignature, FCMP_CONTROL_DRIVER_VERSION, kFcmpVersionDataLength), 128);
    ASSERT_EQ(version.status, ERROR_SUCCESS);
    // The driver reports version 2.4, read from the offsets the version reply defines.
    EXPECT_EQ(ReadAt<SHORT>(version.out, kFcmpMajorVersionOffset), 2);
    EXPECT_EQ(ReadAt<SHORT>(version.out, kFcmpMinorVersionOffset), 4);
    // The eight bytes at offset 4 hold the FCM&P signature padded with NULs, as the request sent
    // them.
    EXPECT_EQ(TextAt(version.out, 4, 8), std::string("FCM&P\0\0\0", 8)) << "the header comes back";

    platform::UniqueFileHandle lightPulse = OpenDevice(u"scsi0:");
    ControlResult revision = Control(
        lightPulse.Get(), IOCTL_SCSI_MINIPORT,
        MiniportRequest(kLp6000Signature, LP6000_CONTROL_DRIVER_REVISION, kLp6000RevisionDataLength), 65900);
    ASSERT_EQ(revision.status, ERROR_SUCCESS);
    // The revision is read as a NUL-terminated text starting at its offset in the reply.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(revision.out.data() + kLp6000RevisionOffset)),
              "1.30a1");

    // A driver without a version refuses the request; the probe still succeeds.
    storagetest::ActAsComputer node2(m_lab, "NODE2");
    // This is NODE2's own FibreArray0:0. Its probe still succeeds even though its driver refuses
    // the version request.
    platform::UniqueFileHandle other = OpenDevice(u"FibreArray0:0");
    ASSERT_TRUE(other);
    EXPECT_EQ(Control(other.Get(), IOCTL_SCSI_MINIPORT,
                      MiniportRequest(kFcmpSignature, FCMP_CONTROL_PROBE, kFcmpProbeDataLength), 60)
                  .status,
              ERROR_SUCCESS);
}

// Every record of every bus, followed through the offsets, as (bus, target, lun, vendor, product).
struct Unit {
    BYTE bus, target, lun;
    std::string vendor, product, revision;
};

// Byte 0 gives the bus count, and from offset 4 each bus has an 8-byte SCSI_BUS_DATA whose offset
// points at its first record. Each record is 48 bytes: bus, target and lun in bytes 0 to 2, the
// next record's offset at 8, then vendor (8 bytes at 20), product (16 at 28) and revision (4 at
// 44).
std::vector<Unit> WalkInventory(const std::vector<BYTE>& image, DWORD size) {
    std::vector<Unit> units;
    BYTE buses = image[0];
    for (BYTE bus = 0; bus < buses; ++bus) {
        SCSI_BUS_DATA data = ReadAt<SCSI_BUS_DATA>(image, 4 + 8 * bus);
        DWORD offset = data.InquiryDataOffset;
        for (BYTE i = 0; i < data.NumberOfLogicalUnits; ++i) {
            // A record must lie wholly within the returned size. The walk stops instead of reading
            // past it, and the failed expectation reports where.
            EXPECT_LE(offset + 48, size);
            if (offset + 48 > size) {
                return units;
            }
            units.push_back({image[offset], image[offset + 1], image[offset + 2],
                             TextAt(image, offset + 20, 8), TextAt(image, offset + 28, 16),
                             TextAt(image, offset + 44, 4)});
            DWORD next = ReadAt<DWORD>(image, offset + 8);
            // Offsets chain the records of one bus. A zero next offset must come exactly at the
            // bus's last unit, no sooner and no later.
            EXPECT_EQ(next == 0, i + 1 == data.NumberOfLogicalUnits)
                << "the chain ends with the bus's last unit";
            offset = next;
        }
    }
    return units;
}

TEST_F(StorageDevices, InventoryChainsEveryUnitOfEveryBus) {
    platform::UniqueFileHandle lightPulse = OpenDevice(u"scsi0:");
    // 32768 bytes are used because the 16384-byte request for this port fails with
    // ERROR_NOT_ENOUGH_MEMORY.
    ControlResult big = Control(lightPulse.Get(), IOCTL_SCSI_GET_INQUIRY_DATA, {}, 32768);
    ASSERT_EQ(big.status, ERROR_SUCCESS);
    std::vector<Unit> units = WalkInventory(big.out, big.returned);
    ASSERT_EQ(units.size(), 401u);
    // Units 0 to 199 are bus 0 with luns counting up, so bus 1 starts at index 200. That leaves
    // 201 of the 401 units on bus 1.
    EXPECT_EQ(units[199].lun, 199);
    EXPECT_EQ(units[200].bus, 1);
    EXPECT_EQ(units[400].target, 9);

    platform::UniqueFileHandle port = OpenDevice(u"FibreArray0:0");
    // The fibre port's five records fit easily in 16384 bytes.
    ControlResult small = Control(port.Get(), IOCTL_SCSI_GET_INQUIRY_DATA, {}, 16384);
    ASSERT_EQ(small.status, ERROR_SUCCESS);
    std::vector<Unit> fibre = WalkInventory(small.out, small.returned);
    ASSERT_EQ(fibre.size(), 5u);
    EXPECT_EQ(fibre[4].bus, 1);
    // Vendor and product are space-padded to their full widths of 8 and 16 characters, and TextAt
    // keeps the padding.
    EXPECT_EQ(fibre[4].vendor, "VELTRA  ");
    EXPECT_EQ(fibre[4].product, "ARRAY CONTROLLER");
    EXPECT_EQ(fibre[4].revision, "0310");
    EXPECT_EQ(fibre[0].product, "FA100 DISK      ");
}

// The locked, aligned data block of a pass-through command.
class LockedBlock {
public:
    // 16 spare bytes are allocated. The data starts at the next 8-byte boundary, plus
    // `misalignment`. For example, a block at an address ending in 5 moves 3 bytes to the
    // boundary, and 4 more with misalignment 4. `size` bytes are then locked from that start.
    explicit LockedBlock(DWORD size, DWORD misalignment = 0) : m_size(size + 16) {
        m_block = GlobalAlloc(GPTR, m_size);
        std::uintptr_t address = reinterpret_cast<std::uintptr_t>(m_block);
        m_data = static_cast<BYTE*>(m_block) + ((8 - address % 8) % 8) + misalignment;
        m_locked = VirtualLock(m_data, size);
    }
    ~LockedBlock() { GlobalFree(m_block); }
    LockedBlock(const LockedBlock&) = delete;
    LockedBlock& operator=(const LockedBlock&) = delete;
    // The data pointer is cut to a ULONG because the pass-through request's DataBuffer field takes
    // a ULONG address.
    ULONG Address() const { return static_cast<ULONG>(reinterpret_cast<std::uintptr_t>(m_data)); }
    const BYTE* Data() const { return m_data; }
    bool Locked() const { return m_locked != FALSE; }

private:
    SIZE_T m_size;
    HGLOBAL m_block = nullptr;
    BYTE* m_data = nullptr;
    BOOL m_locked = FALSE;
};

// The request asks for data in, with a 30-second timeout and sense data at offset 48. It is copied
// into an 80-byte block, so a 32-byte sense area ends exactly at byte 80.
std::vector<BYTE> PassThrough(BYTE path, BYTE target, const std::vector<BYTE>& cdb, ULONG address,
                              ULONG length, UCHAR senseLength) {
    SCSI_PASS_THROUGH_DIRECT request{};
    request.Length = sizeof(request);
    request.PathId = path;
    request.TargetId = target;
    request.CdbLength = static_cast<UCHAR>(cdb.size());
    request.SenseInfoLength = senseLength;
    request.DataIn = SCSI_IOCTL_DATA_IN;
    request.DataTransferLength = length;
    request.TimeOutValue = 30;
    request.DataBuffer = address;
    request.SenseInfoOffset = 48;
    // The CDB is copied as given. Its length must fit the request's Cdb field, which the 16-byte
    // identify command does.
    std::memcpy(request.Cdb, cdb.data(), cdb.size());
    std::vector<BYTE> block(80, 0);
    std::memcpy(block.data(), &request, sizeof(request));
    return block;
}

// Byte 6 carries the bus the command names. The path in the request and this bus are checked
// against each other.
std::vector<BYTE> IdentifyCdb(BYTE bus) {
    return {0xCB, 0x26, 0, 0, 0, 0, bus, 0x65, 0x04, 0x00, 0, 0, 0, 0x0A, 0, 0};
}

TEST_F(StorageDevices, ArrayControllerAnswersIdentifyIntoTheLockedAlignedBuffer) {
    platform::UniqueFileHandle port = OpenDevice(u"FibreArray0:0");
    LockedBlock data(1024);
    ASSERT_TRUE(data.Locked());
    ControlResult identify = Control(port.Get(), IOCTL_SCSI_PASS_THROUGH_DIRECT,
                                     PassThrough(1, 0, IdentifyCdb(1), data.Address(), 1024, 32), 80);
    ASSERT_EQ(identify.status, ERROR_SUCCESS);
    EXPECT_EQ(identify.out[offsetof(SCSI_PASS_THROUGH_DIRECT, ScsiStatus)], SCSISTAT_GOOD);
    EXPECT_EQ(ReadAt<ULONG>(identify.out, offsetof(SCSI_PASS_THROUGH_DIRECT, DataTransferLength)), 1024u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.Data() + kArrayBoxProductOffset),
                          kArrayBoxProductLength),
              "DORNHELM FA100 ");
    // The controller reply puts the box's product text and a nonzero present flag at fixed offsets
    // in the data.
    EXPECT_NE(data.Data()[kArrayBoxPresentOffset], 0);

    struct Refusal {
        const char* what;
        ULONG address;
        BYTE path, target, cdbBus;
        DWORD status;
        BYTE scsiStatus;
    };
    // This buffer starts 4 bytes past an 8-byte boundary. The other is locked and then unlocked,
    // so it fails only on the lock.
    LockedBlock misaligned(1024, 4);
    LockedBlock unlocked(1024);
    VirtualUnlock(const_cast<BYTE*>(unlocked.Data()), 1024);
    // The first three refusals fail the call itself. The last two complete the call but report
    // CHECK CONDITION in the SCSI status and write sense data.
    const Refusal refusals[] = {
        {"a buffer off the alignment mask", misaligned.Address(), 1, 0, 1, ERROR_INVALID_PARAMETER, 0},
        {"a buffer not locked", unlocked.Address(), 1, 0, 1, ERROR_NOACCESS, 0},
        {"no unit at the address", data.Address(), 0, 0, 0, ERROR_DEVICE_NOT_CONNECTED, 0},
        {"the bus index of another bus", data.Address(), 1, 0, 0, ERROR_SUCCESS, SCSISTAT_CHECK_CONDITION},
        {"identify to a disk", data.Address(), 0, 1, 0, ERROR_SUCCESS, SCSISTAT_CHECK_CONDITION},
    };
    for (const Refusal& r : refusals) {
        ControlResult result =
            Control(port.Get(), IOCTL_SCSI_PASS_THROUGH_DIRECT,
                    PassThrough(r.path, r.target, IdentifyCdb(r.cdbBus), r.address, 1024, 32), 80);
        EXPECT_EQ(result.status, r.status) << r.what;
        if (r.status == ERROR_SUCCESS) {
            EXPECT_EQ(result.out[offsetof(SCSI_PASS_THROUGH_DIRECT, ScsiStatus)], r.scsiStatus) << r.what;
            // Sense data is written behind the request block, at SenseInfoOffset 48. It begins
            // with the response code 0x70.
            EXPECT_EQ(result.out[48], 0x70) << r.what << ": sense data behind the block";
        }
    }
    // A short block, and a sense area beyond the output.
    EXPECT_EQ(Control(port.Get(), IOCTL_SCSI_PASS_THROUGH_DIRECT, std::vector<BYTE>(43, 0), 80).status,
              ERROR_INVALID_PARAMETER);
    // The sense area ends at 48 + 32 = 80 bytes, so an output of 79 bytes is one short.
    EXPECT_EQ(Control(port.Get(), IOCTL_SCSI_PASS_THROUGH_DIRECT,
                      PassThrough(1, 0, IdentifyCdb(1), data.Address(), 1024, 32), 79)
                  .status,
              ERROR_INSUFFICIENT_BUFFER);

    // The controller on scsi0 is busy and has no box behind it.
    platform::UniqueFileHandle lightPulse = OpenDevice(u"scsi0:");
    // The scsi0 controller at path 1, target 9 takes the call. It answers with a SCSI status
    // instead of an error code and writes no identify data.
    ControlResult busy = Control(lightPulse.Get(), IOCTL_SCSI_PASS_THROUGH_DIRECT,
                                 PassThrough(1, 9, IdentifyCdb(1), data.Address(), 1024, 32), 80);
    ASSERT_EQ(busy.status, ERROR_SUCCESS);
    EXPECT_EQ(busy.out[offsetof(SCSI_PASS_THROUGH_DIRECT, ScsiStatus)], 0x08);
}

TEST_F(StorageDevices, RequestSenseToADriveAnswersNoSense) {
    platform::UniqueFileHandle drive = OpenDevice(u"E:");
    LockedBlock data(18);
    ControlResult sense = Control(drive.Get(), IOCTL_SCSI_PASS_THROUGH_DIRECT,
                                  PassThrough(0, 1, {0x03, 0, 0, 0, 18, 0}, data.Address(), 18, 24), 80);
    ASSERT_EQ(sense.status, ERROR_SUCCESS);
    EXPECT_EQ(sense.out[offsetof(SCSI_PASS_THROUGH_DIRECT, ScsiStatus)], SCSISTAT_GOOD);
    EXPECT_EQ(ReadAt<ULONG>(sense.out, offsetof(SCSI_PASS_THROUGH_DIRECT, DataTransferLength)), 18u);
    EXPECT_EQ(data.Data()[0], 0x70);
    // Byte 0 is the response code and byte 2 the sense key. A drive with nothing pending reports
    // no sense.
    EXPECT_EQ(data.Data()[2], SCSI_SENSE_NO_SENSE);
}

TEST_F(StorageDevices, DriveLayoutAndPartitionInformationComeFromTheFabric) {
    platform::UniqueFileHandle first = OpenDevice(u"E:");
    ControlResult layout = Control(first.Get(), IOCTL_DISK_GET_DRIVE_LAYOUT, {}, 8192);
    ASSERT_EQ(layout.status, ERROR_SUCCESS);
    // Word 0 is the entry count (4), word 1 the disk signature, and the 32-byte entries start at
    // offset 8.
    EXPECT_EQ(ReadAt<DWORD>(layout.out, 0), 4u);
    EXPECT_EQ(ReadAt<DWORD>(layout.out, 4), 0xA1FA0001u) << "the signature is the second word";
    PARTITION_INFORMATION second = ReadAt<PARTITION_INFORMATION>(layout.out, 8 + 32);
    // The second entry starts where F's partition starts, because E and F are partitions 1 and 2
    // of the same disk. The third entry is unused.
    EXPECT_EQ(second.StartingOffset.QuadPart, 1048608256);
    EXPECT_EQ(second.PartitionType, PARTITION_HUGE);
    EXPECT_EQ(ReadAt<PARTITION_INFORMATION>(layout.out, 8 + 2 * 32).PartitionType, PARTITION_ENTRY_UNUSED);

    platform::UniqueFileHandle fat = OpenDevice(u"F:");
    ControlResult partition = Control(fat.Get(), IOCTL_DISK_GET_PARTITION_INFO, {}, 8192);
    ASSERT_EQ(partition.status, ERROR_SUCCESS);
    PARTITION_INFORMATION info = ReadAt<PARTITION_INFORMATION>(partition.out, 0);
    EXPECT_EQ(info.StartingOffset.QuadPart, 1048608256);
    EXPECT_EQ(info.PartitionLength.QuadPart, 524288000);
    EXPECT_EQ(info.PartitionNumber, 2u);
    // The hidden sectors are the partition's start in 512-byte sectors: 1048608256 / 512 =
    // 2048063.
    EXPECT_EQ(info.HiddenSectors, 1048608256u / 512);

    // The local disk's signature is the computer's own: another computer's differs.
    platform::UniqueFileHandle local = OpenDevice(u"C:");
    // NODE1's local signature is read before switching, since acting as NODE2 changes which C:
    // opens.
    DWORD node1Signature = ReadAt<DWORD>(Control(local.Get(), IOCTL_DISK_GET_DRIVE_LAYOUT, {}, 8192).out, 4);
    storagetest::ActAsComputer node2(m_lab, "NODE2");
    platform::UniqueFileHandle otherLocal = OpenDevice(u"C:");
    EXPECT_NE(ReadAt<DWORD>(Control(otherLocal.Get(), IOCTL_DISK_GET_DRIVE_LAYOUT, {}, 8192).out, 4),
              node1Signature);
}

TEST_F(StorageDevices, OnlyTheComputersOwnDevicesOpen) {
    // Port index 1, lun 1, a doubled zero, an unmapped letter and a port name without its colon
    // all fail. Each leaves ERROR_FILE_NOT_FOUND.
    for (const char16_t* name :
         {u"FibreArray1:0", u"scsi1:", u"FibreArray0:1", u"FibreArray00:0", u"Q:", u"scsi0"}) {
        EXPECT_FALSE(OpenDevice(name)) << std::string(name, name + std::char_traits<char16_t>::length(name));
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    }
    EXPECT_TRUE(OpenDevice(u"fibrearray0:0")) << "names ignore case";
    // Once acting as NODE2, only NODE2's devices open. It has no scsi0 port and no F drive.
    storagetest::ActAsComputer node2(m_lab, "NODE2");
    EXPECT_FALSE(OpenDevice(u"scsi0:")) << "NODE2 has no SCSI port";
    EXPECT_FALSE(OpenDevice(u"F:"));
}

} // namespace
