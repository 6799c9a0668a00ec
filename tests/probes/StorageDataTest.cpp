// What the storage probes read out of a port's inventory, within the bytes it gave, and the
// shared disk list they hand to the reserve/release test.
#include "agent/probes/storage/ScsiInventory.h"
#include "agent/probes/storage/SharedDiskList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using agent::probes::DecodeInquiryInventory;
using agent::probes::InquiryEntry;

// An inventory buffer: the bus records, then inquiry records placed where the test says.
class Inventory {
public:
    // Byte 0 holds the bus count. Every other byte starts at 0, so any offset a test leaves unset
    // reads as 0, which the chains use as their end.
    explicit Inventory(std::size_t size, BYTE buses) : m_bytes(size, 0) { m_bytes[0] = buses; }

    // Bus records are 8 bytes each, starting at byte 4, and a bus's first-record offset sits 4
    // bytes into its record. For example, bus 1 is written at 4 + 8 + 4 = 16.
    void Bus(std::size_t bus, DWORD firstRecord) { Put(4 + 8 * bus + 4, firstRecord); }
    // Lays out a record: target id at byte 1, next-record offset at byte 8, and inquiry data from
    // byte 12 with vendor at +8, product at +16 and revision at +32. A whole record therefore
    // needs 12 + 36 = 48 bytes.
    void Record(std::size_t at, BYTE target, DWORD next, const std::string& vendor,
                const std::string& product) {
        m_bytes[at + 1] = target;
        Put(at + 8, next);
        std::memcpy(m_bytes.data() + at + 12 + 8, vendor.data(), vendor.size());
        std::memcpy(m_bytes.data() + at + 12 + 16, product.data(), product.size());
        std::memcpy(m_bytes.data() + at + 12 + 32, "1.00", 4);
    }
    std::vector<BYTE> Bytes() const { return m_bytes; }

private:
    void Put(std::size_t at, DWORD value) { std::memcpy(m_bytes.data() + at, &value, sizeof(value)); }
    std::vector<BYTE> m_bytes;
};

// Packs bus and target into one number so a single vector compares both; bus 1, target 5 gives
// 105.
std::vector<int> Targets(const std::vector<InquiryEntry>& entries) {
    std::vector<int> targets;
    for (const InquiryEntry& entry : entries) {
        targets.push_back(static_cast<int>(entry.busIndex) * 100 + entry.targetId);
    }
    return targets;
}

// Bus 0 chains 64 to 128 to the end and bus 1 starts at 200. Is accepts "RS2000" as the start of
// the padded product field but refuses a product longer than the field.
TEST(InquiryInventory, RecordsOfEveryBusWithinTheBuffer) {
    Inventory inventory(400, 2);
    inventory.Bus(0, 64);
    inventory.Record(64, 1, 128, "VELTRA  ", "ARRAY CONTROLLER");
    inventory.Record(128, 2, 0, "VLT     ", "RS2000 RAID     ");
    inventory.Bus(1, 200);
    inventory.Record(200, 5, 0, "OTHER   ", "DISK            ");
    const std::vector<InquiryEntry> entries = DecodeInquiryInventory(inventory.Bytes());
    EXPECT_EQ(Targets(entries), (std::vector<int>{1, 2, 105}));
    EXPECT_TRUE(entries[0].Is("VELTRA", "ARRAY CONTROLLER"));
    EXPECT_TRUE(entries[1].Is("VLT", "RS2000"));
    EXPECT_FALSE(entries[1].Is("VLT", "RS2000 RAID DISKS"));
    EXPECT_FALSE(entries[2].Is("VELTRA", ""));
}

// A record that names itself is read once. A next record at 390 cannot fit its 48 bytes in 400 and
// is skipped, and a first record at 380 gives nothing.
TEST(InquiryInventory, ChainsThatLeaveTheBufferOrComeBackEnd) {
    struct Case {
        const char* title;
        BYTE buses;
        DWORD first;
        DWORD next;
        std::size_t size;
        std::vector<int> targets;
    };
    const Case cases[] = {
        {"a record that comes back to itself", 1, 64, 64, 400, {1}},
        {"a next record past the end", 1, 64, 390, 400, {1}},
        {"a first record cut by the end", 1, 380, 0, 400, {}},
        {"a buffer shorter than a record", 1, 12, 0, 20, {}},
    };
    for (const Case& c : cases) {
        // The buffer is built with at least 200 bytes so every write lands inside the vector; the
        // resize then limits what the decoder sees to c.size.
        Inventory inventory(std::max<std::size_t>(c.size, 200), c.buses);
        inventory.Bus(0, c.first);
        // Writes the record only when all 48 of its bytes fit; otherwise the bus points at a
        // cut-off record.
        if (c.first + 48 <= c.size) {
            inventory.Record(c.first, 1, c.next, "VELTRA  ", "ARRAY CONTROLLER");
        }
        std::vector<BYTE> bytes = inventory.Bytes();
        bytes.resize(c.size);
        EXPECT_EQ(Targets(DecodeInquiryInventory(bytes)), c.targets) << c.title;
    }
    EXPECT_TRUE(DecodeInquiryInventory({}).empty());
}

// Signatures 1 to 24 get letters 'B' to 'Y'. A repeated signature is accepted without growing the
// list, and the 25th new disk is refused.
TEST(SharedDiskList, OneEntryADiskAtMost24) {
    agent::probes::SharedDiskList list;
    agent::coordination::DriveRecord drive;
    for (DWORD signature = 1; signature <= 24; ++signature) {
        drive.diskSignature = signature;
        drive.driveLetter = static_cast<WCHAR>(u'A' + signature);
        EXPECT_TRUE(list.Add(drive));
        EXPECT_TRUE(list.Add(drive)); // a second partition of the disk
    }
    EXPECT_EQ(list.Disks().size(), 24u);
    drive.diskSignature = 25;
    EXPECT_FALSE(list.Add(drive));
    drive.diskSignature = 3;
    EXPECT_TRUE(list.Add(drive)); // listed already
    EXPECT_EQ(list.Disks().size(), 24u);
    // The drive still holds 'Y' from the last loop pass, yet entry 2 keeps 'D' from signature 3's
    // first Add.
    EXPECT_EQ(list.Disks()[2].driveLetter, u'D'); // the first record of the disk stays
}

} // namespace
