// A computer's registry: the tree's rules and its survival across a restart of the store.
#include "platform/registry/Registry.h"
#include "ntsim/lab/MachineProfile.h"
#include "ntsim/node/registry/RegistryImage.h"
#include "ntsim/node/registry/RegistryStore.h"
#include "platform/lab/LabFileError.h"
#include "platform/win32/WinError.h"
#include "tests/lab/support/TempLab.h"

#include <gtest/gtest.h>

namespace {

using ntsim::node::RegistryTree;
using ntsim::node::RegistryValue;

// Checks RegistryTree's path and name rules directly, the tree BuildRegistryImage makes from a
// MachineProfile, and RegistryStore, which keeps a tree in a TOML file and must give back the same
// keys and values when opened again. Each test makes its own tree or temporary lab folder, so no
// state passes between tests. The store is handed a build function; the reopen test counts its
// calls to tell a freshly built tree from one loaded from the file, and the damaged-file test
// expects the constructor to throw LabFileError naming the line and field.
const std::u16string kServer = u"SYSTEM\\CurrentControlSet\\Services\\LanmanServer\\Parameters";

TEST(Registry, TreeFindsNamesIgnoringCaseAndKeepsNT4Rules) {
    RegistryTree tree;
    bool created = false;
    // Creating a nested path reports created=true; asking again with different letter case finds
    // the same keys, so created comes back false.
    ASSERT_EQ(tree.CreateKey(u"SOFTWARE\\Vendor\\Product", created), ERROR_SUCCESS);
    EXPECT_TRUE(created);
    ASSERT_EQ(tree.CreateKey(u"software\\VENDOR", created), ERROR_SUCCESS);
    EXPECT_FALSE(created);
    ASSERT_EQ(tree.SetValue(u"Software\\Vendor", u"Name", REG_SZ, ntsim::node::StringData(u"x")),
              ERROR_SUCCESS);
    RegistryValue value;
    // Key and value names are matched without regard to case, but the stored name keeps the
    // spelling given to SetValue.
    ASSERT_EQ(tree.QueryValue(u"SOFTWARE\\vendor", u"NAME", value), ERROR_SUCCESS);
    EXPECT_EQ(value.type, REG_SZ);
    EXPECT_TRUE(value.name == u"Name"); // the case it was created with

    struct Case {
        const char* what;
        DWORD status;
        DWORD expected;
    };
    // The statuses are computed while the array is initialised, in order from top to bottom, so
    // row order is part of the test: the first delete of Vendor is refused while Product exists,
    // and the same delete succeeds only after the leaf row removes Product.
    const Case cases[] = {
        {"missing key", tree.QueryValue(u"SOFTWARE\\Nobody", u"Name", value), ERROR_FILE_NOT_FOUND},
        {"missing value", tree.QueryValue(u"SOFTWARE\\Vendor", u"Other", value), ERROR_FILE_NOT_FOUND},
        {"empty component", tree.CheckKey(u"SOFTWARE\\\\Vendor"), ERROR_BAD_PATHNAME},
        {"leading backslash", tree.CheckKey(u"\\SOFTWARE"), ERROR_BAD_PATHNAME},
        {"name too long", tree.CheckKey(std::u16string(256, u'k')), ERROR_INVALID_PARAMETER},
        {"key with subkeys", tree.DeleteKey(u"SOFTWARE\\Vendor"), ERROR_ACCESS_DENIED},
        {"value on a missing key", tree.SetValue(u"SOFTWARE\\None", u"v", REG_DWORD, {}),
         ERROR_FILE_NOT_FOUND},
        {"value too large",
         tree.SetValue(u"SOFTWARE\\Vendor", u"big", REG_BINARY,
                       std::vector<std::uint8_t>(ntsim::node::kMaxRegistryValueBytes + 1)),
         ERROR_INVALID_PARAMETER},
        {"the root", tree.DeleteKey(u""), ERROR_ACCESS_DENIED},
        {"leaf key", tree.DeleteKey(u"SOFTWARE\\Vendor\\Product"), ERROR_SUCCESS},
        {"then its parent", tree.DeleteKey(u"SOFTWARE\\Vendor"), ERROR_SUCCESS},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.status, c.expected) << c.what;
    }
}

TEST(Registry, ImageHoldsTheProfileAndItsOwnValues) {
    ntsim::lab::MachineProfile profile;
    profile.computer = "NODE1";
    profile.os.productSuite = {"Enterprise"};
    ntsim::lab::RegistryValueDef extra;
    extra.key = "SOFTWARE\\Vendor";
    extra.name = "Count";
    extra.type = REG_DWORD;
    // A REG_DWORD is stored as four bytes, low byte first: 0x01020304 becomes 04 03 02 01, as
    // checked at the end.
    extra.number = 0x01020304;
    profile.registry.push_back(extra);
    RegistryTree tree = ntsim::node::BuildRegistryImage(profile);

    RegistryValue value;
    // SystemRoot and ProductSuite are values the image derives from the profile itself, beside the
    // extra entry; ProductSuite holds the profile's productSuite list as a multi-string.
    ASSERT_EQ(tree.QueryValue(u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", u"SystemRoot", value),
              ERROR_SUCCESS);
    EXPECT_EQ(value.data, ntsim::node::StringData(u"C:\\WINNT"));
    ASSERT_EQ(tree.QueryValue(u"SYSTEM\\CurrentControlSet\\Control\\ProductOptions", u"ProductSuite", value),
              ERROR_SUCCESS);
    EXPECT_EQ(value.type, REG_MULTI_SZ);
    EXPECT_EQ(ntsim::node::MultiStrings(value.data), std::vector<std::u16string>{u"Enterprise"});
    ASSERT_EQ(tree.QueryValue(kServer, u"NullSessionPipes", value), ERROR_SUCCESS);
    EXPECT_EQ(value.type, REG_MULTI_SZ);
    ASSERT_EQ(tree.QueryValue(u"SOFTWARE\\Vendor", u"Count", value), ERROR_SUCCESS);
    EXPECT_EQ(value.data, (std::vector<std::uint8_t>{4, 3, 2, 1}));
}

TEST(Registry, ChangesSurviveAReopenOfTheStore) {
    labtest::TempLab lab;
    std::filesystem::path file = lab.Folder() / "registry.toml";
    int builds = 0;
    // Counts calls so the test can tell whether a store built its tree from the profile or loaded
    // it from the file.
    auto build = [&] {
        ++builds;
        ntsim::lab::MachineProfile profile;
        profile.computer = "NODE1";
        return ntsim::node::BuildRegistryImage(profile);
    };
    // A backslash inside the data, and a name below with quotes and a backslash, check that the
    // file's text form round-trips characters that need escaping.
    std::vector<std::uint8_t> pipes = ntsim::node::MultiStringData({u"tarn", u"COMNAP", u"SQL\\QUERY"});
    std::vector<std::uint8_t> odd = {0x41, 0x00, 0x42}; // odd length, no terminator: kept exactly
    {
        // The first store finds no file and calls build; the reopened store below can only see
        // these changes if they reached the file before this store is destroyed at the closing
        // brace.
        ntsim::node::RegistryStore store(file, build);
        ASSERT_EQ(store.SetValue(kServer, u"NullSessionPipes", REG_MULTI_SZ, pipes), ERROR_SUCCESS);
        ASSERT_EQ(store.SetValue(kServer, u"Odd \"quoted\"\\name", REG_SZ, odd), ERROR_SUCCESS);
        bool created = false;
        ASSERT_EQ(store.CreateKey(u"SOFTWARE\\Empty\\Key", created), ERROR_SUCCESS);
        // The deletion must last too: after reopening, this value is reported missing.
        ASSERT_EQ(store.DeleteValue(kServer, u"NullSessionShares"), ERROR_SUCCESS);
    }
    ntsim::node::RegistryStore reopened(file, build);
    EXPECT_EQ(builds, 1); // the second store read the file
    RegistryValue value;
    ASSERT_EQ(reopened.QueryValue(kServer, u"NullSessionPipes", value), ERROR_SUCCESS);
    EXPECT_EQ(value.type, REG_MULTI_SZ);
    EXPECT_EQ(value.data, pipes);
    // Looked up with other letter case, showing the name came back from the file intact and
    // matching still ignores case.
    ASSERT_EQ(reopened.QueryValue(kServer, u"odd \"QUOTED\"\\NAME", value), ERROR_SUCCESS);
    EXPECT_EQ(value.data, odd);
    EXPECT_EQ(reopened.CheckKey(u"SOFTWARE\\Empty\\Key"), ERROR_SUCCESS);
    EXPECT_EQ(reopened.QueryValue(kServer, u"NullSessionShares", value), ERROR_FILE_NOT_FOUND);
}

TEST(Registry, DamagedFileIsReportedNotRebuilt) {
    labtest::TempLab lab;
    // Six lines; the sixth holds the data of the first value under the first key, which the store
    // must refuse.
    lab.Write("registry.toml",
              "[[key]]\npath = \"SOFTWARE\"\n[[key.value]]\nname = \"x\"\ntype = 1\ndata = \"zz\"\n");
    try {
        ntsim::node::RegistryStore store(lab.Folder() / "registry.toml", [] { return RegistryTree(); });
        FAIL() << "a damaged registry file was accepted";
    } catch (const platform::lab::LabFileError& error) {
        EXPECT_EQ(error.Line(), 6u) << error.what();
        EXPECT_EQ(error.Field(), "key[1].value[1].data") << error.what();
    }
}

} // namespace
