// The lab's files: a good lab loads whole; a bad one gives one error naming the file, the line,
// the field and what was expected.
#include "ntsim/lab/LabDefinition.h"
#include "platform/lab/LabFileError.h"
#include "platform/registry/Registry.h"
#include "tests/lab/support/TempLab.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using platform::lab::LabFileError;

// Loads the lab kept in the source tree under labs/default, so any change there that drops a
// computer, an account's rights or these profile values fails here.
TEST(LabFiles, DefaultLabLoadsWithItsComputersAccountsAndProfiles) {
    ntsim::lab::LabDefinition lab =
        ntsim::lab::LoadLab(std::filesystem::path(TARN_SOURCE_DIR) / "labs/default");
    ASSERT_EQ(lab.network.computers.size(), 3u);
    // The workstation's account must exist and must administer all three computers, ADMINWS
    // included.
    const platform::lab::AccountDef* admin = lab.network.FindAccount(lab.network.workstation.account);
    ASSERT_NE(admin, nullptr);
    for (const char* node : {"NODE1", "NODE2", "ADMINWS"}) {
        EXPECT_TRUE(lab.network.Administers(*admin, node)) << node;
    }
    // The profile is asked for as "node1", so profile lookup does not depend on case.
    const ntsim::lab::MachineProfile* node1 = lab.FindProfile("node1");
    ASSERT_NE(node1, nullptr);
    EXPECT_EQ(node1->os.systemRoot, "C:\\WINNT");
    EXPECT_EQ(node1->os.productSuite, std::vector<std::string>{"Enterprise"});
    ASSERT_EQ(node1->adapters.size(), 2u);
    // adapters[1] is the second adapter; at(0) throws rather than reading past the end if that
    // adapter has no address.
    EXPECT_EQ(node1->adapters[1].addresses.at(0).ip, "192.168.100.1");
    ASSERT_NE(node1->FindService("Netlogon"), nullptr);
    EXPECT_EQ(node1->FindService("Netlogon")->state, ntsim::lab::ServiceState::Running); // a domain member
    // Account names may carry a domain prefix, and only the lab's own TARNDOM finds the account.
    EXPECT_NE(lab.network.FindAccount("TARNDOM\\Administrator"), nullptr);
    EXPECT_EQ(lab.network.FindAccount("OTHER\\Administrator"), nullptr);
}

// NODE1's machine file states only services, registry values and a storage port, so the major
// version 4, Service Pack 6 and the single C drive checked below come from defaults the loader
// fills in.
TEST(LabFiles, ProfileDefaultsAndRegistryValueForms) {
    labtest::TempLab lab;
    lab.WriteStandard({4000, 4001, 4002});
    lab.Write("NODE1/machine.toml", R"(
[[service]]
name = "ClusSvc"
display_name = "Cluster Server"
state = "running"

[[service]]
name = "RPCSS"
state = "stopped"

[[registry]]
key = "SOFTWARE\\Vendor"
name = "List"
type = "REG_MULTI_SZ"
value = ["a", "b"]

[[registry]]
key = "SOFTWARE\\Vendor"
name = "Broken"
type = "REG_DWORD"
raw = "01 02 03"

[[storage_port]]
kind = "scsi"
)");
    ntsim::lab::LabDefinition definition = ntsim::lab::LoadLab(lab.Folder());
    const ntsim::lab::MachineProfile& profile = *definition.FindProfile("NODE1");
    EXPECT_EQ(profile.os.majorVersion, 4u);
    EXPECT_EQ(profile.os.servicePack, "Service Pack 6");
    ASSERT_EQ(profile.storage.drives.size(), 1u);
    EXPECT_EQ(profile.storage.drives[0].letter, 'C');
    ASSERT_NE(profile.FindService("ClusSvc"), nullptr);
    EXPECT_EQ(profile.FindService("ClusSvc")->displayName, "Cluster Server");
    // Looked up as "rpcss", so service lookup also ignores case; state = "stopped" becomes
    // ServiceState::Stopped.
    EXPECT_EQ(profile.FindService("rpcss")->state, ntsim::lab::ServiceState::Stopped);
    ASSERT_EQ(profile.registry.size(), 2u);
    // A REG_MULTI_SZ given as a TOML array keeps its strings, in order, in registry[0].strings.
    EXPECT_EQ(profile.registry[0].strings, (std::vector<std::string>{"a", "b"}));
    // A raw entry is kept as its bytes with the raw flag set, here three bytes under REG_DWORD:
    // "01 02 03" reads as 1, 2, 3.
    EXPECT_TRUE(profile.registry[1].raw);
    EXPECT_EQ(profile.registry[1].bytes, (std::vector<std::uint8_t>{1, 2, 3}));
}

// One bad file and what its error must report: line counts from 1, field is a dotted path with
// 1-based indexes such as computer[2].port, and problem need only be a substring of the error's
// Problem() text.
struct BadFileCase {
    const char* title;
    const char* file;    // the file that is bad
    const char* content; // what it holds
    std::size_t line;
    const char* field;
    const char* problem; // a part of the message
};

// A valid network with one computer, NODE1, that every case starts from so that each case makes
// exactly one file bad; because NODE1 is named here, it needs a machine file.
const std::string kGoodNetwork = R"([[domain]]
name = "TARNDOM"

[[segment]]
name = "public"

[[computer]]
name = "NODE1"
domain = "TARNDOM"
port = 4101

[[account]]
name = "Administrator"
password = "pw"
administers = ["NODE1"]

[workstation]
computer = "NODE1"
account = "Administrator"
)";

// A valid fabric with one disk named shared holding a single partition; the machine cases that
// point a drive at it rely on it having just that one partition.
const std::string kGoodFabric = R"([[disk]]
name = "shared"
signature = 1
[[disk.partition]]
offset = 32256
length = 1048576
)";

const BadFileCase kBadFiles[] = {
    {"syntax", "network.toml", "[[computer]]\nname = \"NODE1\nport = 1\n", 2, "", "not valid TOML"},
    {"port is text", "network.toml",
     "[[computer]]\nname = \"NODE1\"\nport = 4101\n\n[[computer]]\nname = \"NODE2\"\nport = \"4102\"\n", 7,
     "computer[2].port", "expected an integer from 1 to 65535, found a string"},
    {"port out of range", "network.toml", "[[computer]]\nname = \"NODE1\"\nport = 70000\n", 3,
     "computer[1].port", "found 70000"},
    {"misspelt field", "network.toml", "[[computer]]\nname = \"NODE1\"\nport = 4101\ncoment = \"x\"\n", 4,
     "computer[1].coment", "unknown field; expected one of: comment, domain, host, name, port"},
    {"required field missing", "network.toml", "[[computer]]\nname = \"NODE1\"\n", 1, "computer[1].port",
     "missing; expected an integer"},
    {"unknown domain", "network.toml", "[[computer]]\nname = \"NODE1\"\ndomain = \"NOWHERE\"\nport = 1\n", 3,
     "computer[1].domain", "\"NOWHERE\""},
    {"bad computer name", "network.toml", "[[computer]]\nname = \"NODE 1\"\nport = 1\n", 2,
     "computer[1].name", "letters, digits"},
    {"twice the same computer", "network.toml",
     "[[computer]]\nname = \"NODE1\"\nport = 1\n[[computer]]\nname = \"node1\"\nport = 2\n", 5,
     "computer[2].name", "used twice"},
    {"administers an unknown computer", "network.toml",
     "[[computer]]\nname = \"NODE1\"\nport = 1\n[[account]]\nname = \"A\"\npassword = \"p\"\nadministers = "
     "[\"NODE9\"]\n"
     "[workstation]\ncomputer = \"NODE1\"\naccount = \"A\"\n",
     7, "account[1].administers", "\"NODE9\""},
    {"no workstation", "network.toml", "[[computer]]\nname = \"NODE1\"\nport = 1\n", 1, "workstation",
     "missing"},
    {"product type", "NODE1/machine.toml", "[os]\nversion = \"4.0\"\nproduct_type = \"Server\"\n", 3,
     "os.product_type", "expected one of \"WinNT\", \"ServerNT\", \"LanmanNT\""},
    {"version form", "NODE1/machine.toml", "[os]\nversion = \"4\"\n", 2, "os.version",
     "expected \"major.minor\""},
    {"dword given as text", "NODE1/machine.toml",
     "[[registry]]\nkey = \"SOFTWARE\\\\X\"\nname = \"N\"\ntype = \"REG_DWORD\"\nvalue = \"1\"\n", 5,
     "registry[1].value", "expected an integer from 0 to 4294967295"},
    {"odd hex", "NODE1/machine.toml",
     "[[registry]]\nkey = \"SOFTWARE\\\\X\"\ntype = \"REG_BINARY\"\nvalue = \"0a1\"\n", 4,
     "registry[1].value", "odd number of digits"},
    {"empty key name", "NODE1/machine.toml", "[[registry]]\nkey = \"SOFTWARE\\\\\\\\X\"\nvalue = \"v\"\n", 2,
     "registry[1].key", "key path"},
    {"host drive letter", "NODE1/machine.toml", "[[drive]]\nletter = \"Z\"\n", 2, "drive[1].letter",
     "Z is the host file system"},
    {"system root on a missing drive", "NODE1/machine.toml", "[os]\nsystem_root = \"D:\\\\WINNT\"\n", 1,
     "os.system_root", "[[drive]]"},
    {"unknown segment", "NODE1/machine.toml", "\n[[adapter]]\nname = \"El90x1\"\nsegment = \"backbone\"\n", 2,
     "adapter \"El90x1\".segment", "\"backbone\""},
    {"bad address", "NODE1/machine.toml",
     "[[adapter]]\nname = \"El90x1\"\n[[adapter.address]]\nip = \"10.0.0.256\"\nmask = \"255.0.0.0\"\n", 4,
     "adapter[1].address[1].ip", "dotted IPv4"},
    {"unknown table", "NODE1/machine.toml", "[opsys]\nversion = \"4.0\"\n", 1, "opsys", "unknown field"},
    {"share outside the drives", "NODE1/machine.toml", "[[share]]\nname = \"DATA\"\npath = \"Q:\\\\DATA\"\n",
     3, "share[1].path", "[[drive]]"},
    {"domain name too long", "NODE1/machine.toml", "[membership]\ndomain = \"TARNDOM-ABCDEFGHI\"\n", 2,
     "membership.domain", "1 to 15 characters"},
    {"policy failure word", "NODE1/machine.toml", "[lsa]\nfailure = \"read\"\n", 2, "lsa.failure",
     "expected one of \"none\", \"open\", \"query\""},
    {"unknown cluster entry point", "NODE1/machine.toml",
     "[cluster]\nmissing_entry_point = \"OpenClusterEx\"\n", 2, "cluster.missing_entry_point",
     "\"OpenClusterEx\""},
    {"cluster version form", "NODE1/machine.toml", "[cluster]\nversion = \"4.0.1\"\n", 2, "cluster.version",
     "expected \"major.minor\""},
    {"cluster version out of range", "NODE1/machine.toml", "[cluster]\nversion = \"70000.0\"\n", 2,
     "cluster.version", "0 to 65535"},
    {"cluster node state", "NODE1/machine.toml",
     "[cluster]\n[[cluster.node]]\nname = \"NODE1\"\nstate = \"online\"\n", 4, "cluster.node[1].state",
     "\"up\", \"down\""},
    {"cluster node twice", "NODE1/machine.toml",
     "[cluster]\n[[cluster.node]]\nname = \"NODE1\"\n[[cluster.node]]\nname = \"node1\"\n", 5,
     "cluster.node[2].name", "given twice"},
    {"tcpip field", "NODE1/machine.toml", "[tcpip]\nrunning = \"no\"\n", 2, "tcpip.running",
     "expected true or false"},
    {"adapter kind", "NODE1/machine.toml", "[[adapter]]\nname = \"Tok1\"\nkind = \"fddi\"\n", 3,
     "adapter[1].kind", "expected one of \"ethernet\", \"token_ring\""},
    {"tcpip tool", "NODE1/machine.toml", "[tcpip]\nping = 0\n", 2, "tcpip.ping", "expected true or false"},
    {"based on no path", "NODE1/machine.toml", "\nbased_on = 3\n", 2, "based_on", "expected the path"},
    {"based on itself", "NODE1/machine.toml", "based_on = \"../NODE1/machine.toml\"\n", 1, "based_on",
     "leads back"},
    {"disk signature zero", "fabric/disks.toml",
     "[[disk]]\nname = \"a\"\nsignature = 0\n[[disk.partition]]\noffset = 512\nlength = 512\n", 3,
     "disk[1].signature", "from 1 to 4294967295"},
    {"partition off a sector", "fabric/disks.toml",
     "[[disk]]\nname = \"a\"\nsignature = 1\n[[disk.partition]]\noffset = 1000\nlength = 512\n", 5,
     "disk[1].partition[1].offset", "multiple of the sector size"},
    {"overlapping partitions", "fabric/disks.toml",
     "[[disk]]\nname = \"a\"\nsignature = 1\n[[disk.partition]]\noffset = 512\nlength = 1024\n"
     "[[disk.partition]]\noffset = 1024\nlength = 512\n",
     8, "disk[1].partition[2].offset", "overlaps"},
    {"disk smaller than its partitions", "fabric/disks.toml",
     "[[disk]]\nname = \"a\"\nsignature = 1\nsize = 1024\n[[disk.partition]]\noffset = 512\nlength = 1024\n",
     4, "disk[1].size", "at least the end of the last partition"},
    {"disk twice", "fabric/disks.toml",
     "[[disk]]\nname = \"a\"\nsignature = 1\n[[disk.partition]]\noffset = 512\nlength = 512\n"
     "[[disk]]\nname = \"a\"\nsignature = 2\n[[disk.partition]]\noffset = 512\nlength = 512\n",
     8, "disk[2].name", "given twice"},
    {"misspelt fault", "fabric/disks.toml",
     "[[disk]]\nname = \"a\"\nsignature = 1\nignore_reservations = true\n[[disk.partition]]\noffset = 512\n"
     "length = 512\n",
     4, "disk[1].ignore_reservations", "unknown field"},
    {"unknown shared disk", "NODE1/machine.toml",
     "[[storage_port]]\n[[drive]]\nletter = \"C\"\n[[drive]]\nletter = \"E\"\nfabric_disk = \"nothere\"\n", 4,
     "drive[2].fabric_disk", "\"nothere\""},
    {"partition beyond the disk", "NODE1/machine.toml",
     "[[storage_port]]\n[[drive]]\nletter = \"C\"\n[[drive]]\nletter = \"E\"\nfabric_disk = "
     "\"shared\"\npartition = 2\n",
     4, "drive[2].partition", "has 1 partition"},
    {"file system not the partition's", "NODE1/machine.toml",
     "[[storage_port]]\n[[drive]]\nletter = \"C\"\n[[drive]]\nletter = \"E\"\nfabric_disk = "
     "\"shared\"\nfile_system = "
     "\"FAT\"\n",
     4, "drive[2].file_system", "holds \"NTFS\""},
    {"shared drive without a port", "NODE1/machine.toml",
     "[[drive]]\nletter = \"E\"\nfabric_disk = \"shared\"\n", 3, "drive[1].fabric_disk", "[[storage_port]]"},
    {"drive behind a port the computer lacks", "NODE1/machine.toml",
     "[[storage_port]]\n\n[[drive]]\nletter = \"E\"\nport = 1\n", 5, "drive[1].port", "from 0"},
    {"alignment mask", "NODE1/machine.toml", "[[storage_port]]\nalignment_mask = 6\n", 2,
     "storage_port[1].alignment_mask", "one less than a power of two"},
    {"driver version form", "NODE1/machine.toml", "[[storage_port]]\ndriver_version = \"2\"\n", 2,
     "storage_port[1].driver_version", "\"major.minor\""},
    {"revision of another driver", "NODE1/machine.toml", "[[storage_port]]\nrevision = \"1.0\"\n", 2,
     "storage_port[1].revision", "unknown field"},
    {"two ports of one name", "NODE1/machine.toml",
     "[[storage_port]]\nkind = \"scsi\"\n[[storage_port]]\nkind = \"scsi\"\nnumber = 0\n", 5,
     "storage_port[2].number", "given twice"},
    {"a logical unit twice", "NODE1/machine.toml",
     "[[storage_port]]\n[[storage_port.device]]\ntarget = 1\nluns = 4\n[[storage_port.device]]\ntarget = 1\n"
     "lun = 3\n",
     5, "storage_port[1].device", "given twice"},
    {"too many units on a bus", "NODE1/machine.toml",
     "[[storage_port]]\n[[storage_port.device]]\ntarget = 1\nluns = 200\n[[storage_port.device]]\ntarget = "
     "2\n"
     "luns = 200\n",
     5, "storage_port[1].device", "more than 255"},
    {"unit on a bus the port lacks", "NODE1/machine.toml",
     "[[storage_port]]\n[[storage_port.device]]\nbus = 1\ntarget = 1\n", 3, "storage_port[1].device[1].bus",
     "from 0 to 0"},
    {"box product of a disk", "NODE1/machine.toml",
     "[[storage_port]]\n[[storage_port.device]]\ntarget = 1\nbox_product = \"X\"\n", 4,
     "storage_port[1].device[1].box_product", "unknown field"},
};

// Lets googletest print a case by its title in failure messages instead of as raw bytes.
void PrintTo(const BadFileCase& c, std::ostream* out) {
    *out << c.title;
}

class BadLabFile : public testing::TestWithParam<BadFileCase> {};

// The three good files are written first and c.file then overwrites one of them, so exactly one
// file in the lab is bad.
TEST_P(BadLabFile, NamesFileLineFieldAndExpectation) {
    const BadFileCase& c = GetParam();
    labtest::TempLab lab;
    lab.Write("network.toml", kGoodNetwork);
    lab.Write("NODE1/machine.toml", "");
    lab.Write("fabric/disks.toml", kGoodFabric);
    lab.Write(c.file, c.content);
    // LoadLab must throw LabFileError: a return reaches FAIL, and any other exception type escapes
    // the catch and fails the test as an error.
    try {
        ntsim::lab::LoadLab(lab.Folder());
        FAIL() << "loaded a lab with a bad " << c.file;
    } catch (const LabFileError& error) {
        // File() is compared as a path, so it must be the full path under the lab folder, while
        // the message need only contain the relative name.
        EXPECT_EQ(std::filesystem::path(error.File()), lab.Folder() / c.file) << error.what();
        EXPECT_EQ(error.Line(), c.line) << error.what();
        EXPECT_EQ(error.Field(), c.field) << error.what();
        EXPECT_NE(error.Problem().find(c.problem), std::string::npos) << error.what();
        std::string message = error.what();
        EXPECT_NE(message.find(c.file), std::string::npos) << message;
    }
}

// Names each instance after its title, with every character that is not a letter or digit turned
// into '_', so "port is text" becomes port_is_text; titles must stay distinct after this, since
// googletest needs unique names.
INSTANTIATE_TEST_SUITE_P(Cases, BadLabFile, testing::ValuesIn(kBadFiles),
                         [](const testing::TestParamInfo<BadFileCase>& param) {
                             std::string name = param.param.title;
                             for (char& ch : name) {
                                 // The cast to unsigned char keeps std::isalnum defined for bytes
                                 // above 127.
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

// Only network.toml is written; NODE1 is named there, so its machine file is required, and its
// absence is reported against the path where it was looked for.
TEST(LabFiles, MissingMachineFileIsNamed) {
    labtest::TempLab lab;
    lab.Write("network.toml", kGoodNetwork);
    try {
        ntsim::lab::LoadLab(lab.Folder());
        FAIL() << "loaded a lab without NODE1/machine.toml";
    } catch (const LabFileError& error) {
        EXPECT_EQ(std::filesystem::path(error.File()), lab.Folder() / "NODE1/machine.toml");
        EXPECT_NE(error.Problem().find("cannot be read"), std::string::npos);
    }
}

// A file based on another takes the other's values and lays its own over them: tables combined
// key by key, arrays of tables and inline tables replaced whole. A fault in the base is named in
// the base.
TEST(LabFiles, AFileBasedOnAnotherChangesWhatItStates) {
    // The base's network and machine files are real files in base/, and the lab's own files only
    // point at them and add changes.
    labtest::TempLab lab;
    lab.Write("base/network.toml", kGoodNetwork);
    lab.Write("base/NODE1/machine.toml", R"([os]
service_pack = "Service Pack 3"
product_suite = ["Enterprise"]

[membership]
domain = "TARNDOM"

[[adapter]]
name = "El90x1"
[[adapter.address]]
ip = "10.0.0.1"
mask = "255.0.0.0"

[[adapter]]
name = "El90x2"
)");
    // based_on is resolved from the folder of the file that states it: base/network.toml from the
    // lab root, and ../base/NODE1/machine.toml from NODE1/.
    lab.Write("network.toml", "based_on = \"base/network.toml\"\n");
    lab.Write("NODE1/machine.toml", R"(based_on = "../base/NODE1/machine.toml"
membership = { workgroup = "TARNWG" }
[os]
service_pack = "Service Pack 5"
[tcpip]
ping = false
[[adapter]]
name = "Dc21x1"
)");
    // Expected merge: service_pack is replaced while product_suite survives from the base's table;
    // the adapter array is replaced whole, leaving only Dc21x1; the inline membership table
    // replaces the base's domain with a workgroup; tcpip.ping is false while ipconfig keeps its
    // default of true.
    const ntsim::lab::LabDefinition definition = ntsim::lab::LoadLab(lab.Folder());
    ASSERT_EQ(definition.network.computers.size(), 1u);
    const ntsim::lab::MachineProfile& node1 = definition.profiles.at(0);
    EXPECT_EQ(node1.os.servicePack, "Service Pack 5");
    EXPECT_EQ(node1.os.productSuite, std::vector<std::string>{"Enterprise"});
    ASSERT_EQ(node1.adapters.size(), 1u);
    EXPECT_EQ(node1.adapters[0].name, "Dc21x1");
    EXPECT_TRUE(node1.tcpip.hasIpconfig);
    EXPECT_FALSE(node1.tcpip.hasPing);
    EXPECT_TRUE(node1.membership.workgroup);
    EXPECT_EQ(node1.membership.name, "TARNWG");

    lab.Write("base/NODE1/machine.toml", "[os]\nbuild = \"1381\"\n");
    try {
        ntsim::lab::LoadLab(lab.Folder());
        FAIL() << "loaded a lab based on a bad file";
    } catch (const LabFileError& error) {
        // The file reached through ../base carries a NODE1/.. step, so it is normalized before the
        // comparison.
        EXPECT_EQ(std::filesystem::path(error.File()).lexically_normal(),
                  lab.Folder() / "base/NODE1/machine.toml")
            << error.what();
        EXPECT_EQ(error.Line(), 2u);
    }
    // With the base gone, the lab's file points at nothing; the error names the base's path and
    // says it cannot be read.
    std::filesystem::remove(lab.Folder() / "base/NODE1/machine.toml");
    try {
        ntsim::lab::LoadLab(lab.Folder());
        FAIL() << "loaded a lab based on a missing file";
    } catch (const LabFileError& error) {
        EXPECT_NE(error.File().find("base/NODE1/machine.toml"), std::string::npos) << error.what();
        EXPECT_NE(error.Problem().find("cannot be read"), std::string::npos);
    }
}

// Every scenario lab loads (a typo in one would otherwise surface only when it is started) and
// has its line in labs/README.md, which tells what it shows.
TEST(LabFiles, ScenarioLabsLoadAndAreListed) {
    // TARN_SOURCE_DIR is supplied by the build and points at the source tree, so this test reads
    // the labs kept there.
    const std::filesystem::path labs = std::filesystem::path(TARN_SOURCE_DIR) / "labs";
    std::ifstream readme(labs / "README.md");
    // The whole README is read into one string; if it cannot be opened, the string is empty and
    // every scenario reports a missing line.
    const std::string listed((std::istreambuf_iterator<char>(readme)), std::istreambuf_iterator<char>());
    // Only folders under scenarios count as labs; plain files there are skipped.
    for (const auto& entry : std::filesystem::directory_iterator(labs / "scenarios")) {
        if (entry.is_directory()) {
            EXPECT_NO_THROW(ntsim::lab::LoadLab(entry.path())) << entry.path();
            // A scenario counts as listed when its folder name appears in backticks as a table
            // cell, "| `name` |".
            EXPECT_NE(listed.find("| `" + entry.path().filename().string() + "` |"), std::string::npos)
                << entry.path().filename() << " has no line in labs/README.md";
        }
    }
}

} // namespace
