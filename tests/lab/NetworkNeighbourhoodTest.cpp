// The network neighbourhood of a lab, browsed with WNetOpenEnumW and WNetEnumResourceW: providers,
// their domains and the servers of a domain from the name directory (no computer needs to run),
// the records packed into the caller's buffer, and the errors of bad parents and arguments.
#include "platform/lab/LabEnvironment.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"
#include "platform/wnet/WNet.h"
#include "tests/lab/support/NodeProcesses.h"
#include "tests/lab/support/TempLab.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace env = platform::lab;

// Two providers; TARNDOM with two servers and a comment, EMPTYDOM without any, OTHERDOM under the
// second provider; LONER listed under no domain. No ntnode is started: every computer is down.
constexpr const char* kNetwork = R"([[provider]]
name = "Microsoft Windows Network"

[[provider]]
name = "Other Network"

[[domain]]
name = "TARNDOM"
comment = "the test domain"

[[domain]]
name = "EMPTYDOM"

[[domain]]
name = "OTHERDOM"
provider = "Other Network"

[[computer]]
name = "NODE1"
domain = "TARNDOM"
port = 27301
comment = "first node"

[[computer]]
name = "NODE2"
domain = "TARNDOM"
port = 27302

[[computer]]
name = "LONER"
port = 27303

[[computer]]
name = "FAR1"
domain = "OTHERDOM"
port = 27304

[[account]]
name = "Administrator"
password = "right"

[workstation]
computer = "NODE1"
account = "Administrator"
)";

// The parts of a record that differ between resources; scope, usage and local name are the same
// for every record here and are checked in FromRecord instead.
struct Resource {
    DWORD displayType;
    std::u16string remoteName;
    std::u16string comment;
    std::u16string provider;
    friend bool operator==(const Resource&, const Resource&) = default;
};

// A null text becomes the marker (none), so a missing comment still compares equal inside a
// Resource and prints readably.
std::u16string Text(LPCWSTR text) {
    return text == nullptr ? u"(none)" : std::u16string(text);
}

// Copies the record's texts into strings, since they point into the enumeration buffer that the
// next WNetEnumResourceW call overwrites.
Resource FromRecord(const NETRESOURCEW& record) {
    EXPECT_EQ(record.dwScope, RESOURCE_GLOBALNET);
    EXPECT_EQ(record.dwUsage, RESOURCEUSAGE_CONTAINER);
    EXPECT_EQ(record.lpLocalName, nullptr);
    return {record.dwDisplayType, Text(record.lpRemoteName), Text(record.lpComment), Text(record.lpProvider)};
}

// A resource to open, as an earlier enumeration would have returned it.
NETRESOURCEW Parent(DWORD displayType, const char16_t* remoteName, const char16_t* provider = nullptr) {
    // Fields follow the order of NETRESOURCEW: scope, type, display type, usage, local name,
    // remote name, comment, provider; the casts are needed because the structure declares its
    // texts as non-const LPWSTR.
    return {RESOURCE_GLOBALNET,
            RESOURCETYPE_ANY,
            displayType,
            RESOURCEUSAGE_CONTAINER,
            nullptr,
            const_cast<LPWSTR>(remoteName),
            nullptr,
            const_cast<LPWSTR>(provider)};
}

class NetworkNeighbourhood : public testing::Test {
protected:
    // The network file is written inside the initialiser of m_labVariable, before the variable
    // points at the folder; this needs m_lab declared before m_labVariable.
    NetworkNeighbourhood()
        : m_labVariable(env::kLabVariable, (m_lab.Write("network.toml", kNetwork), m_lab.Folder().string())) {
    }

    // Every child of `parent`, read in calls that each return at most `perCall` records.
    static std::vector<Resource> Children(NETRESOURCEW* parent, DWORD perCall = 0xFFFFFFFF) {
        HANDLE enumeration = nullptr;
        EXPECT_EQ(WNetOpenEnumW(RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, parent, &enumeration), NO_ERROR);
        std::vector<Resource> children;
        // A vector of records keeps the buffer aligned for NETRESOURCEW; its byte size is the
        // element count times the record size, at most 16384, and it must hold the records
        // together with the texts they point to.
        std::vector<NETRESOURCEW> buffer(16384 / sizeof(NETRESOURCEW));
        for (;;) {
            // Each call writes back both count and size, so both are reset before every call; the
            // default of all ones asks for as many records as fit.
            DWORD count = perCall;
            DWORD size = static_cast<DWORD>(buffer.size() * sizeof(NETRESOURCEW));
            const DWORD status = WNetEnumResourceW(enumeration, &count, buffer.data(), &size);
            // Any status other than NO_ERROR ends the loop, and only ERROR_NO_MORE_ITEMS counts as
            // the expected end.
            if (status != NO_ERROR) {
                EXPECT_EQ(status, ERROR_NO_MORE_ITEMS);
                break;
            }
            EXPECT_LE(count, perCall);
            for (DWORD i = 0; i < count; ++i) {
                children.push_back(FromRecord(buffer[i]));
            }
        }
        EXPECT_EQ(WNetCloseEnum(enumeration), NO_ERROR);
        return children;
    }

    labtest::TempLab m_lab;
    labtest::ScopedVariable m_labVariable;
};

TEST_F(NetworkNeighbourhood, ListsEachLevelFromTheNameDirectory) {
    // A null parent lists the providers, each record naming its provider both as remote name and
    // as provider.
    const std::vector<Resource> providers = Children(nullptr);
    const std::vector<Resource> expectedProviders = {
        {RESOURCEDISPLAYTYPE_NETWORK, u"Microsoft Windows Network", u"(none)", u"Microsoft Windows Network"},
        {RESOURCEDISPLAYTYPE_NETWORK, u"Other Network", u"(none)", u"Other Network"}};
    EXPECT_EQ(providers, expectedProviders);

    NETRESOURCEW windowsNetwork = Parent(RESOURCEDISPLAYTYPE_NETWORK, u"Microsoft Windows Network");
    const std::vector<Resource> expectedDomains = {
        {RESOURCEDISPLAYTYPE_DOMAIN, u"TARNDOM", u"the test domain", u"Microsoft Windows Network"},
        {RESOURCEDISPLAYTYPE_DOMAIN, u"EMPTYDOM", u"(none)", u"Microsoft Windows Network"}};
    // Only the domains of the named provider are listed, in the order of network.toml, so OTHERDOM
    // is absent.
    EXPECT_EQ(Children(&windowsNetwork), expectedDomains);

    // Servers whose ntnode is down are listed all the same; LONER belongs to no domain.
    NETRESOURCEW domain = Parent(RESOURCEDISPLAYTYPE_DOMAIN, u"tarndom", u"Microsoft Windows Network");
    const std::vector<Resource> expectedServers = {
        {RESOURCEDISPLAYTYPE_SERVER, u"\\\\NODE1", u"first node", u"Microsoft Windows Network"},
        {RESOURCEDISPLAYTYPE_SERVER, u"\\\\NODE2", u"(none)", u"Microsoft Windows Network"}};
    EXPECT_EQ(Children(&domain), expectedServers);
    // Reading one record per call must give the same list, so the enumeration keeps its position
    // between calls.
    EXPECT_EQ(Children(&domain, 1), expectedServers);

    NETRESOURCEW empty = Parent(RESOURCEDISPLAYTYPE_DOMAIN, u"EMPTYDOM");
    // A domain without servers opens and yields no record.
    EXPECT_TRUE(Children(&empty).empty());
}

TEST_F(NetworkNeighbourhood, ARecordThatDoesNotFitAsksForTheSizeItNeeds) {
    NETRESOURCEW domain = Parent(RESOURCEDISPLAYTYPE_DOMAIN, u"TARNDOM");
    HANDLE enumeration = nullptr;
    ASSERT_EQ(WNetOpenEnumW(RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, &domain, &enumeration), NO_ERROR);
    std::vector<NETRESOURCEW> buffer(64);
    DWORD count = 0xFFFFFFFF;
    // Room for one record plus four bytes cannot also hold its texts, so the call answers
    // ERROR_MORE_DATA and writes back the size it needs, without using up the record.
    DWORD size = sizeof(NETRESOURCEW) + 4;
    EXPECT_EQ(WNetEnumResourceW(enumeration, &count, buffer.data(), &size), ERROR_MORE_DATA);
    EXPECT_GT(size, sizeof(NETRESOURCEW) + 4);
    // Exactly the size asked for holds the first record, texts included.
    count = 0xFFFFFFFF;
    // The record not delivered before comes now, so NODE1 is still first.
    EXPECT_EQ(WNetEnumResourceW(enumeration, &count, buffer.data(), &size), NO_ERROR);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(Text(buffer[0].lpRemoteName), u"\\\\NODE1");
    EXPECT_EQ(Text(buffer[0].lpComment), u"first node");
    EXPECT_EQ(WNetCloseEnum(enumeration), NO_ERROR);
    // Once closed, the handle is refused by a second close and by an enumeration alike.
    EXPECT_EQ(WNetCloseEnum(enumeration), ERROR_INVALID_HANDLE);
    EXPECT_EQ(WNetEnumResourceW(enumeration, &count, buffer.data(), &size), ERROR_INVALID_HANDLE);
}

struct OpenCase {
    const char* title;
    DWORD scope;
    DWORD usage;
    // Used only when withParent is set; otherwise WNetOpenEnumW is given a null parent.
    NETRESOURCEW parent;
    bool withParent;
    DWORD status;
};

class OpenRefused : public NetworkNeighbourhood, public testing::WithParamInterface<OpenCase> {};

TEST_P(OpenRefused, WithTheErrorOfTheCause) {
    OpenCase c = GetParam();
    // Preset to a non-null value so the test shows that a refused open writes nullptr back.
    HANDLE enumeration = reinterpret_cast<HANDLE>(1);
    EXPECT_EQ(
        WNetOpenEnumW(c.scope, RESOURCETYPE_ANY, c.usage, c.withParent ? &c.parent : nullptr, &enumeration),
        c.status);
    EXPECT_EQ(enumeration, nullptr);
}

// A known domain whose usage says connectable instead of container.
NETRESOURCEW NotAContainer() {
    NETRESOURCEW resource = Parent(RESOURCEDISPLAYTYPE_DOMAIN, u"TARNDOM");
    resource.dwUsage = RESOURCEUSAGE_CONNECTABLE;
    return resource;
}

// OTHERDOM exists but under another provider, so naming it under Microsoft Windows Network is a
// bad path like an unknown name; NODE2 exists but listing a server's shares is not supported; the
// last two pass a scope and a usage outside those accepted.
const OpenCase kOpenCases[] = {
    {"UnknownDomain", RESOURCE_GLOBALNET, 0, Parent(RESOURCEDISPLAYTYPE_DOMAIN, u"NODOM"), true,
     ERROR_BAD_NETPATH},
    {"DomainOfAnotherProvider", RESOURCE_GLOBALNET, 0,
     Parent(RESOURCEDISPLAYTYPE_DOMAIN, u"OTHERDOM", u"Microsoft Windows Network"), true, ERROR_BAD_NETPATH},
    {"UnknownServer", RESOURCE_GLOBALNET, 0, Parent(RESOURCEDISPLAYTYPE_SERVER, u"\\\\NOSUCH"), true,
     ERROR_BAD_NETPATH},
    {"SharesOfAServer", RESOURCE_GLOBALNET, 0, Parent(RESOURCEDISPLAYTYPE_SERVER, u"\\\\NODE2"), true,
     ERROR_NOT_SUPPORTED},
    {"NotAContainer", RESOURCE_GLOBALNET, 0, NotAContainer(), true, ERROR_NOT_CONTAINER},
    {"UnknownScope", 7, 0, {}, false, ERROR_INVALID_PARAMETER},
    {"UnknownUsage", RESOURCE_GLOBALNET, 0x10, {}, false, ERROR_INVALID_PARAMETER},
};

INSTANTIATE_TEST_SUITE_P(Cases, OpenRefused, testing::ValuesIn(kOpenCases),
                         [](const testing::TestParamInfo<OpenCase>& param) {
                             return std::string(param.param.title);
                         });

TEST(NetworkNeighbourhoodWithoutLab, HasNoNetwork) {
    labtest::ScopedVariable noLab(env::kLabVariable, std::nullopt);
    HANDLE enumeration = nullptr;
    // Without a lab a global enumeration fails with ERROR_NO_NETWORK, which is both returned and
    // left as the last error.
    EXPECT_EQ(WNetOpenEnumW(RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, nullptr, &enumeration),
              ERROR_NO_NETWORK);
    EXPECT_EQ(GetLastError(), ERROR_NO_NETWORK);
    // Remembered connections need no network: there are none.
    ASSERT_EQ(WNetOpenEnumW(RESOURCE_REMEMBERED, RESOURCETYPE_ANY, 0, nullptr, &enumeration), NO_ERROR);
    NETRESOURCEW record{};
    DWORD count = 1;
    // The buffer holds exactly one record, and the first call already reports the end.
    DWORD size = sizeof record;
    EXPECT_EQ(WNetEnumResourceW(enumeration, &count, &record, &size), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(WNetCloseEnum(enumeration), NO_ERROR);
}

} // namespace
