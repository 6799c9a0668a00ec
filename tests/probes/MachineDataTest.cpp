// What the machine and slot probes read out of the bytes the system gives them (the ROM's
// identification table, EISA configuration data, PCI configuration headers), read only within
// the bytes there are, and how a board text is looked up in the model tables.
#include "agent/probes/machine/BoardText.h"
#include "agent/probes/machine/EisaConfiguration.h"
#include "agent/probes/machine/ModelMatch.h"
#include "agent/probes/machine/ModelTables.h"
#include "agent/probes/machine/RomIdentification.h"
#include "agent/probes/slots/EisaBoardSlots.h"
#include "agent/probes/slots/PciBus.h"
#include "platform/devices/EisaId.h"
#include "platform/devices/HardwareImages.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace agent::probes;

// Each character becomes one byte, so an escape such as "\xC9" gives that byte value.
std::vector<BYTE> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

struct RomCase {
    const char* what;
    std::vector<BYTE> rom;
    std::optional<std::string> name;
};

TEST(RomIdentification, MachineNameOfTheIdentificationTable) {
    const std::vector<BYTE> version = {0x01, 0x03, '1', '.', '0'};
    // A test image: four filler bytes, the table's signature, then its entries.
    auto rom = [&](std::string_view signature, std::vector<BYTE> entries) {
        std::vector<BYTE> bytes = Bytes("....");
        std::vector<BYTE> mark = Bytes(signature);
        bytes.insert(bytes.end(), mark.begin(), mark.end());
        bytes.insert(bytes.end(), entries.begin(), entries.end());
        return bytes;
    };
    // Each entry is a type byte, a length byte and that many data bytes; the version entry (type
    // 0x01, three bytes) comes first, then the given name entry, then two zero bytes.
    auto entries = [&](std::vector<BYTE> name) {
        std::vector<BYTE> all = version;
        all.insert(all.end(), name.begin(), name.end());
        all.insert(all.end(), {0x00, 0x00});
        return all;
    };
    // A name entry of length 253 holds 252 characters and a NUL and is still accepted; length 254
    // is rejected as oversized.
    std::vector<BYTE> longest = {0x10, 253};
    longest.insert(longest.end(), 252, 'N');
    longest.push_back(0);
    std::vector<BYTE> oversized = {0x10, 254};
    oversized.insert(oversized.end(), 253, 'N');
    oversized.push_back(0);
    // The name is read from the 0x10 entry up to its first NUL or the end of its length, so "ABC"
    // comes from five bytes ending in 'X'. The signature matches in either case. An entry whose
    // length runs past the data, or a signature with nothing after it, gives no name.
    const RomCase cases[] = {
        {"after another entry", rom("!SIT", entries({0x10, 0x05, 'A', 'B', 'C', 0, 'X'})), "ABC"},
        {"lower case signature", rom("!sit", entries({0x10, 0x03, 'A', 'B', 0})), "AB"},
        {"no NUL in the entry", rom("!SIT", entries({0x10, 0x02, 'A', 'B'})), "AB"},
        {"the longest name", rom("!SIT", entries(longest)), std::string(252, 'N')},
        {"oversized entry", rom("!SIT", entries(oversized)), std::nullopt},
        {"no name entry", rom("!SIT", entries({})), std::nullopt},
        {"no table", rom("!SIX", entries({0x10, 0x03, 'A', 'B', 0})), std::nullopt},
        {"entry past the end", rom("!SIT", {0x10, 0x09, 'A', 'B'}), std::nullopt},
        {"signature at the very end", Bytes("...!SIT"), std::nullopt},
        {"signature cut off", Bytes("...!SI"), std::nullopt},
    };
    for (const RomCase& c : cases) {
        EXPECT_EQ(FindRomMachineName(c.rom), c.name) << c.what;
    }
}

TEST(RomIdentification, TheImageOfAProfileCarriesItsName) {
    platform::devices::HardwareProfile profile = platform::devices::DefaultHardware();
    profile.romName = "TORVAN 700";
    std::vector<BYTE> image = platform::devices::RomImage(profile);
    // Cutting the image to kRomReadLength checks that the name lies within the bytes the probe
    // reads; with an empty signature no name is found.
    image.resize(kRomReadLength);
    EXPECT_EQ(FindRomMachineName(image), "TORVAN 700");
    profile.romSignature = "";
    EXPECT_EQ(FindRomMachineName(platform::devices::RomImage(profile)), std::nullopt);
}

struct EisaTextCase {
    const char* what;
    std::vector<BYTE> data;
    std::optional<std::u16string> text;
};

TEST(BoardText, TextOfTheEisaConfigurationData) {
    // Pads with kEisaSlotRecordsOffset zero bytes so the records start where the text search
    // begins; the header case puts the mark before that offset and finds nothing.
    auto data = [](std::string_view records) {
        std::vector<BYTE> bytes(kEisaSlotRecordsOffset, 0);
        std::vector<BYTE> rest = Bytes(records);
        bytes.insert(bytes.end(), rest.begin(), rest.end());
        return bytes;
    };
    std::vector<BYTE> latin = data("SYSTEM  \xC9T\xC9");
    std::vector<BYTE> header = Bytes("SYSTEM, BOARD");
    header.resize(kEisaSlotRecordsOffset, 0);
    // The text starts two characters after "SYSTEM" (", " or two blanks here) and runs to a NUL or
    // the data's end, capped at 255 characters. The mark must match case exactly. Each byte widens
    // to the character of the same value, so 0xC9 gives U+00C9.
    const EisaTextCase cases[] = {
        {"after the mark", data(std::string("xxSYSTEM, VELTRA ARKON\0more", 27)), u"VELTRA ARKON"},
        {"exact case only", data(std::string("system, VELTRA\0", 15)), std::nullopt},
        {"to the end of the data", data("SYSTEM, VELTRA"), u"VELTRA"},
        {"the mark at the end", data("SYSTEM"), u""},
        {"at most 255 characters", data("SYSTEM, " + std::string(300, 'X')), std::u16string(255, u'X')},
        {"bytes as characters", latin, u"\u00C9T\u00C9"},
        {"not in the resource header", header, std::nullopt},
    };
    for (const EisaTextCase& c : cases) {
        EXPECT_EQ(BoardTextOfEisaData(c.data), c.text) << c.what;
    }
}

TEST(EisaBoardSlots, SlotsOfABoardByPosition) {
    platform::devices::HardwareProfile profile = platform::devices::DefaultHardware();
    // The board sits at the second and fourth profile entries and is reported as slots 2 and 4;
    // the other board and the empty entries are skipped.
    profile.eisaSlots = {{""}, {"VLT2100"}, {""}, {"VLT2100"}, {"ABC0001"}};
    const std::vector<BYTE> data = platform::devices::EisaConfigurationData(profile);
    const DWORD board = platform::devices::CompressEisaId("VLT2100");
    EXPECT_EQ(EisaSlotsOfBoard(data, board), (std::vector<WORD>{2, 4}));
    EXPECT_EQ(BoardTextOfEisaData(data), u"VELTRA ARKON 6400 SYSTEM BOARD");

    // A slot header cut off ends the walk (here the fourth slot's, after the last slot's 332
    // bytes and the fourth's function record); what came before it stands.
    std::vector<BYTE> cut(data.begin(), data.end() - 332 - 320 - 6);
    EXPECT_EQ(EisaSlotsOfBoard(cut, board), (std::vector<WORD>{2}));
    EXPECT_EQ(EisaSlotsOfBoard(std::vector<BYTE>(10, 0), board), std::vector<WORD>{});
    // A slot that claims more function records than there are bytes.
    std::vector<BYTE> claims(data.begin(), data.begin() + kEisaSlotRecordsOffset + 12);
    // Byte 6 of the first record claims 200 function records, far more than the 12 bytes kept, yet
    // that record's own board is still reported, as slot 0.
    claims[kEisaSlotRecordsOffset + 6] = 200;
    EXPECT_EQ(EisaSlotsOfBoard(claims, platform::devices::CompressEisaId("VLT0001")), (std::vector<WORD>{0}));
}

TEST(PciBus, HeaderFieldsOnlyFromAWholeHeader) {
    platform::devices::HardwareProfile profile = platform::devices::DefaultHardware();
    auto space = platform::devices::ConfigurationSpace(profile, profile.FindFunction(0, 13, 0));
    PciHeader header;
    // A 63-byte span is one short of the 64-byte header: decoding fails and leaves the header not
    // present, while 64 bytes decode the function at bus 0, device 13, function 0.
    EXPECT_FALSE(DecodePciHeader(std::span<const BYTE>(space).first(63), header));
    EXPECT_FALSE(header.Present());
    ASSERT_TRUE(DecodePciHeader(std::span<const BYTE>(space).first(64), header));
    EXPECT_EQ(header.vendorId, 0x1077);
    EXPECT_EQ(header.deviceId, 0x2100);
    EXPECT_EQ(header.baseClass, kNetworkClass);
    EXPECT_EQ(header.subClass, 0x80);
    EXPECT_EQ(header.subsystemId, 0x2100);
}

struct MatchCase {
    LONG selector;
    std::u16string board;
    std::u16string reply; // empty: no row matches
    std::size_t row;
};

TEST(ModelMatch, PrefixOfAKeyIgnoringCaseFirstRowWins) {
    // The board text matches a row when it is a leading part of that row's key, ignoring case, and
    // the first such row wins. An index not below the table's size means no row matched, so the
    // display name is checked only for found rows.
    const MatchCase cases[] = {
        {0, u"VELTRA ARKON 6400 SYSTEM BOARD", u"VELTRA ARKON 6400 SYSTEM BOARD", 9},
        {0, u"veltra arkon 6400 system board", u"VELTRA ARKON 6400 SYSTEM BOARD", 9},
        // A leading part matches the first row that begins with it: the short key.
        {0, u"VELTRA ARKON 64", u"VELTRA ARKON 6400", 8},
        {1, u"VELTRA ARKON 64", u"VELTRA ARKON 6400", 3},
        {0, u"VELTRA ARKON 6400 SYSTEM BOARD X", u"", 24},
        {1, u"VELTRA ARKON 2100 SYSTEM BOARD", u"", 12},
        // The empty text is a leading part of every key: row 0.
        {0, u"", u"Unsupport machine type.", 0},
        {0, u"unsupport", u"Unsupport machine type.", 0},
        // Code names show their display names.
        {0, u"Veltra Kestrel", u"VELTRA ARKON 8900 SYSTEM BOARD", 12},
        {1, u"VELTRA MERLIN SYSTEM BOARD", u"VELTRA TORVAN 1100 SYSTEM BOARD", 10},
    };
    for (const MatchCase& c : cases) {
        std::span<const ModelRow> table = ModelTable(c.selector);
        std::size_t row = MatchModelRow(table, c.board);
        EXPECT_EQ(row, c.row) << c.selector << " " << std::string(c.board.begin(), c.board.end());
        if (row < table.size()) {
            EXPECT_EQ(DisplayNameOf(table[row]), c.reply);
        }
    }
    EXPECT_TRUE(ModelTable(3).empty());
}

TEST(ModelTables, ListsOfTheCurrentMachineByConfiguration) {
    // A first index outside the table falls back to row 0, as 99 does; the pair (9, 3) has no
    // entry and gives empty lists.
    EXPECT_EQ(ControllerList(9, 0)[0].vendorId, 0x1077);
    EXPECT_EQ(ControllerList(9, 2)[0].vendorId, 0x1077);
    EXPECT_EQ(ControllerList(4, 1)[0].vendorId, 0x10DF);
    EXPECT_EQ(ControllerList(1, 0)[0].boardId, platform::devices::CompressEisaId("VLT2100"));
    EXPECT_EQ(ControllerList(1, 0).size(), 1u);
    // Outside the table, row 0: the lists of the table's main kit.
    EXPECT_EQ(ControllerList(99, 1)[0].vendorId, 0x10DF);
    EXPECT_TRUE(ControllerList(9, 3).empty());
    EXPECT_TRUE(StorageBoxList(9, 3).empty());
    EXPECT_EQ(StorageBoxList(0, 0)[0].productId, u"DORNHELM FA100");
    // A storage entry may lack a product id yet still carry a display name.
    EXPECT_TRUE(StorageBoxList(0, 1)[0].productId.empty());
    EXPECT_FALSE(StorageBoxList(0, 1)[0].displayName.empty());
}

} // namespace
