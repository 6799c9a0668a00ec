// The document file: the exact bytes the writer gives a one-node report (the three length
// forms, the marker on every string, an empty NetStatus), the reader's acceptance of strings
// without the marker, and its refusal of files that are cut short, claim more than they hold or
// are not reports at all, leaving the document it was given as it was.
#include "console/store/DocumentFile.h"
#include "console/store/DocumentSerialization.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using console::store::CMDIEXAMPLEDoc;
using console::store::ReportCategory;
using Bytes = std::vector<BYTE>;

void Append(Bytes& bytes, std::initializer_list<int> values) {
    for (const int value : values) {
        bytes.push_back(static_cast<BYTE>(value));
    }
}

// `count` UTF-16 units of the ASCII character `c`, as the file holds them.
void AppendUnits(Bytes& bytes, char c, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        Append(bytes, {c, 0});
    }
}

// A one-node Tessel report: three Header lines (4, 254 and 255 units), two System software
// lines, NetStatus "PASS" for node 1 and an empty one for node 2.
CMDIEXAMPLEDoc OneNodeReport() {
    CMDIEXAMPLEDoc document;
    document.configuration = 0;
    document.nodeCount = 1;
    document.Lines(1, ReportCategory::Header) = {u"PASS", std::u16string(254, u'a'),
                                                 std::u16string(255, u'b')};
    document.Lines(1, ReportCategory::SystemSoftware) = {u"FAIL", u"x"};
    document.NetStatus(1) = u"PASS";
    return document;
}

Bytes OneNodeReportBytes() {
    Bytes bytes;
    Append(bytes, {0, 0, 0, 0});             // configuration 0
    Append(bytes, {3, 0, 0, 0, 0, 0, 0, 0}); // Header: node 1, node 2
    Append(bytes, {0, 0, 0, 0, 0, 0, 0, 0}); // Storage
    Append(bytes, {2, 0, 0, 0, 0, 0, 0, 0}); // System software
    for (int i = 0; i < 4; ++i) {            // Adapter slot, Domain, TCP/IP, Ping
        Append(bytes, {0, 0, 0, 0, 0, 0, 0, 0});
    }
    Append(bytes, {1, 0, 0, 0}); // node count
    Append(bytes, {0xFF, 0xFE, 0xFF, 4, 'P', 0, 'A', 0, 'S', 0, 'S', 0});
    Append(bytes, {0xFF, 0xFE, 0xFF, 0xFE}); // 254: the one-byte length
    AppendUnits(bytes, 'a', 254);
    Append(bytes, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}); // 255: escape and a 16-bit length
    AppendUnits(bytes, 'b', 255);
    Append(bytes, {0xFF, 0xFE, 0xFF, 4, 'P', 0, 'A', 0, 'S', 0, 'S', 0}); // NetStatus, node 1
    Append(bytes, {0xFF, 0xFE, 0xFF, 0});                                 // NetStatus, node 2: empty
    Append(bytes, {0xFF, 0xFE, 0xFF, 4, 'F', 0, 'A', 0, 'I', 0, 'L', 0}); // System software
    Append(bytes, {0xFF, 0xFE, 0xFF, 1, 'x', 0});
    return bytes;
}

// The 64 bytes of a file's integers: configuration, the fourteen counts in file order, node count.
Bytes Integers(std::initializer_list<std::uint32_t> values) {
    Bytes bytes;
    for (const std::uint32_t value : values) {
        Append(bytes, {static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                       static_cast<int>((value >> 16) & 0xFF), static_cast<int>(value >> 24)});
    }
    return bytes;
}

TEST(DocumentFile, WritesAOneNodeReportByteForByte) {
    EXPECT_EQ(console::store::SerializeDocument(OneNodeReport()), OneNodeReportBytes());
}

TEST(DocumentFile, WritesEachLengthInItsShortestForm) {
    struct Case {
        std::size_t length;
        Bytes prefix; // after the marker FF FE FF
    };
    const Case cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {65533, {0xFF, 0xFD, 0xFF}},
        {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        CMDIEXAMPLEDoc document;
        document.NetStatus(1) = std::u16string(c.length, u'z');
        const Bytes bytes = console::store::SerializeDocument(document);
        Bytes expected = {0xFF, 0xFE, 0xFF};
        expected.insert(expected.end(), c.prefix.begin(), c.prefix.end());
        ASSERT_GE(bytes.size(), 64 + expected.size());
        EXPECT_EQ(Bytes(bytes.begin() + 64, bytes.begin() + 64 + static_cast<long>(expected.size())),
                  expected)
            << c.length;
        CMDIEXAMPLEDoc read;
        std::string message;
        ASSERT_TRUE(console::store::DeserializeDocument(bytes, read, message)) << c.length << ": " << message;
        EXPECT_EQ(read, document) << c.length;
    }
}

TEST(DocumentFile, ReadsStringsWithoutTheMarkerAsCodePageText) {
    Bytes bytes = Integers({2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    Append(bytes, {4, 'W', 'A', 'R', 'N'}); // Header line 0
    Append(bytes, {0xFF, 0x2C, 0x01});      // Header line 1: 300 characters
    for (int i = 0; i < 300; ++i) {
        Append(bytes, {i % 2 == 0 ? 0x80 : 0xE9}); // the euro sign and e acute of code page 1252
    }
    Append(bytes, {0});                                   // NetStatus, node 1: empty
    Append(bytes, {0xFF, 0xFE, 0xFF, 2, 'o', 0, 'k', 0}); // NetStatus, node 2: marked
    CMDIEXAMPLEDoc read;
    std::string message;
    ASSERT_TRUE(console::store::DeserializeDocument(bytes, read, message)) << message;
    EXPECT_EQ(read.configuration, 2);
    EXPECT_EQ(read.nodeCount, 1);
    std::u16string expected;
    for (int i = 0; i < 300; ++i) {
        expected += i % 2 == 0 ? u'\u20AC' : u'\u00E9';
    }
    EXPECT_EQ(read.Lines(1, ReportCategory::Header), (console::store::ReportLines{u"WARN", expected}));
    EXPECT_EQ(read.NetStatus(1), u"");
    EXPECT_EQ(read.NetStatus(2), u"ok");
}

TEST(DocumentFile, RefusesFilesThatAreNotWholeReportsAndChangesNothing) {
    const Bytes good = OneNodeReportBytes();
    struct Case {
        const char* name;
        Bytes bytes;
        const char* expectedMessage;
    };
    std::vector<Case> cases = {
        {"empty", {}, "ends early"},
        {"cut in the integers", Bytes(good.begin(), good.begin() + 30), "ends early"},
        {"cut after the integers", Bytes(good.begin(), good.begin() + 66), "7 strings, but only 2 bytes"},
        {"cut in a string", Bytes(good.begin(), good.begin() + 300), "more than the file holds"},
        {"one byte short", Bytes(good.begin(), good.end() - 1), "more than the file holds"},
        {"garbage", Bytes(100, 0xA5), "negative"},
        {"text", Bytes(100, 'A'), "strings, but only"},
    };
    // 2^31 - 1 Header lines in a 100-byte file: refused before anything is sized by the count.
    Bytes huge = Integers({0, 0x7FFFFFFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    huge.resize(100, 0);
    cases.push_back({"oversized count", huge, "2147483649 strings, but only 36 bytes"});
    Bytes longString = Integers({0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    Append(longString, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0});
    cases.push_back({"oversized length", longString, "claims 2147483647 characters"});
    Bytes cutMarker = Integers({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    Append(cutMarker, {0xFF, 0xFE});
    cases.push_back({"cut in a marker", cutMarker, "ends early, at byte 66"});
    Bytes twoMarkers = Integers({0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    Append(twoMarkers, {0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0, 0, 0});
    cases.push_back({"marker twice", twoMarkers, "marker twice"});

    for (const Case& c : cases) {
        CMDIEXAMPLEDoc document = OneNodeReport();
        document.nodeCount = 2;
        document.NetStatus(2) = u"WARN";
        const CMDIEXAMPLEDoc before = document;
        std::string message;
        EXPECT_FALSE(console::store::DeserializeDocument(c.bytes, document, message)) << c.name;
        EXPECT_NE(message.find(c.expectedMessage), std::string::npos) << c.name << ": " << message;
        EXPECT_EQ(document, before) << c.name;
    }
}

class DocumentFileOnDisk : public testing::Test {
protected:
    DocumentFileOnDisk()
        : m_folder(std::filesystem::temp_directory_path() / ("tarn-store-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(m_folder);
    }
    ~DocumentFileOnDisk() override { std::filesystem::remove_all(m_folder); }

    Bytes ReadBytes(const std::filesystem::path& path) const {
        std::ifstream file(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    std::filesystem::path m_folder;
};

TEST_F(DocumentFileOnDisk, SaveReopenSaveGivesTheSameBytes) {
    CMDIEXAMPLEDoc document = OneNodeReport();
    document.nodeCount = 2;
    document.NetStatus(2) = u"FAIL";
    document.Lines(2, ReportCategory::Ping) = {u"PASS", u"ping 10.0.0.1 \u00e9\u20ac"};
    document.Lines(2, ReportCategory::TcpIp) = {u"WARN", std::u16string(70000, u'q')};
    std::string message;
    ASSERT_TRUE(console::store::SaveDocumentFile(m_folder / "first.tarn", document, message)) << message;
    CMDIEXAMPLEDoc reopened;
    ASSERT_TRUE(console::store::OpenDocumentFile(m_folder / "first.tarn", reopened, message)) << message;
    EXPECT_EQ(reopened, document);
    ASSERT_TRUE(console::store::SaveDocumentFile(m_folder / "second.tarn", reopened, message)) << message;
    EXPECT_EQ(ReadBytes(m_folder / "second.tarn"), ReadBytes(m_folder / "first.tarn"));
}

// Each report keeps its own node count and NetStatus words: opening another report does not
// change what saving the first one writes.
TEST_F(DocumentFileOnDisk, OpeningAnotherReportLeavesAnOpenOneAsItWas) {
    CMDIEXAMPLEDoc twoNodes = OneNodeReport();
    twoNodes.nodeCount = 2;
    twoNodes.NetStatus(2) = u"WARN";
    std::string message;
    ASSERT_TRUE(console::store::SaveDocumentFile(m_folder / "two.tarn", twoNodes, message));
    ASSERT_TRUE(console::store::SaveDocumentFile(m_folder / "one.tarn", OneNodeReport(), message));

    CMDIEXAMPLEDoc first;
    CMDIEXAMPLEDoc second;
    ASSERT_TRUE(console::store::OpenDocumentFile(m_folder / "two.tarn", first, message));
    ASSERT_TRUE(console::store::OpenDocumentFile(m_folder / "one.tarn", second, message));
    ASSERT_TRUE(console::store::SaveDocumentFile(m_folder / "two-again.tarn", first, message));
    EXPECT_EQ(ReadBytes(m_folder / "two-again.tarn"), ReadBytes(m_folder / "two.tarn"));
    EXPECT_EQ(first.nodeCount, 2);
    EXPECT_EQ(second.nodeCount, 1);
}

TEST_F(DocumentFileOnDisk, OpenAndSaveNameTheFileAndTheReason) {
    CMDIEXAMPLEDoc document = OneNodeReport();
    const CMDIEXAMPLEDoc before = document;
    std::string message;
    EXPECT_FALSE(console::store::OpenDocumentFile(m_folder / "missing.tarn", document, message));
    EXPECT_NE(message.find("missing.tarn: cannot be read"), std::string::npos) << message;
    { std::ofstream(m_folder / "short.tarn") << "abc"; }
    EXPECT_FALSE(console::store::OpenDocumentFile(m_folder / "short.tarn", document, message));
    EXPECT_NE(message.find("short.tarn: is not a valid report: the file ends early"), std::string::npos)
        << message;
    EXPECT_FALSE(console::store::OpenDocumentFile(m_folder, document, message)); // a folder
    EXPECT_EQ(document, before);
    EXPECT_FALSE(console::store::SaveDocumentFile(m_folder / "no" / "such.tarn", document, message));
    EXPECT_NE(message.find("such.tarn: cannot be written"), std::string::npos) << message;
}

} // namespace
