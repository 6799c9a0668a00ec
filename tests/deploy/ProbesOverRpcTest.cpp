// The system software and network procedures (3, 4, 7, 8) of an agent that InstallAgent put on
// NODE1, called over the node's pipe as the console calls them, with NODE1's profile, registry,
// services and system folder set up for each outcome; and the refusal of an account that does
// not administer the node.
#include "ClientBinding.h"
#include "DeploymentLab.h"
#include "agent/include/NodeAgentBufferSizes.h"
#include "agent/include/NodeAgentClient.h"
#include "platform/lab/LabEnvironment.h"
#include "platform/registry/Registry.h"
#include "platform/rpc/Rpc.h"
#include "platform/services/Service.h"
#include "platform/text/Utf16.h"
#include "platform/win32/WinError.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using deploytest::ClientBinding;
using deploytest::DeploymentLab;
using namespace nodeagent;

// Every NODE1 profile here begins with this text: an Enterprise product suite and a running,
// auto-started ClusSvc that the cluster checks look at.
const std::string kHead = R"([os]
product_suite = ["Enterprise"]

[[service]]
name = "ClusSvc"
start = "auto"
state = "running"
)";

const std::string kAdapter = R"(
[[adapter]]
name = "El90x1"
description = "3Com EtherLink XL Adapter"
mac = "00-A0-24-10-01-01"
segment = "public"
[[adapter.address]]
ip = "10.10.1.11"
mask = "255.255.255.0"
)";

// The node entries carry no "state", and the "up" case expects node state 0 from them.
const std::string kCluster = R"(
[cluster]
name = "TARNCLUS"
[[cluster.node]]
name = "NODE1"
[[cluster.node]]
name = "NODE2"
)";

const std::string kNode2Profile = R"(
[[adapter]]
name = "El90x1"
segment = "public"
[[adapter.address]]
ip = "10.10.1.12"
mask = "255.255.255.0"
)";

// This is the status these tests expect from GetOsVersion and GetClusterInfo whenever a check
// fails.
constexpr RPC_STATUS kNotEnterprise = 31;

// NODE1 a fresh computer of the default lab's kind (Enterprise Edition, Service Pack 6, one
// adapter on the public segment, node of the cluster TARNCLUS), NODE2 up on the same segment,
// the agent deployed on NODE1 and bound as the console binds.
class ProbedAgent : public DeploymentLab {
protected:
    ProbedAgent() : ProbedAgent(kHead + kAdapter + kCluster, kNode2Profile) {}

    // With the given profiles, `segments` added to the lab's network.toml and the shared disks
    // of `fabric` (fabric/disks.toml; none when empty).
    ProbedAgent(const std::string& node1Profile, const std::string& node2Profile,
                const std::string& segments = "", const std::string& fabric = "") {
        // NODE1 is stopped and its computer state removed, so that it starts afresh from the
        // profile written next.
        m_nodes.Stop(deploytest::kNode);
        fs::remove_all(Layout().ComputerState(deploytest::kNode));
        WriteNode1Profile(node1Profile);
        m_lab.Write("NODE2/machine.toml", node2Profile);
        if (!fabric.empty()) {
            m_lab.Write("fabric/disks.toml", fabric);
        }
        // The segments are appended before either node starts, so both nodes see them.
        std::ofstream(Layout().NetworkFile(), std::ios::app) << segments;
        m_nodes.Start(deploytest::kNode);
        m_nodes.Start("NODE2");
        // The install is checked non-fatally. The binding is still made, so each test then fails
        // on its own calls.
        EXPECT_EQ(Install().status, ERROR_SUCCESS);
        // The console's binding: NODE1's pipe, no endpoint, the caller's own account, with NTLM at
        // authentication level none.
        m_binding = std::make_unique<ClientBinding>(u"ncacn_np", u"NODE1", u"");
        EXPECT_EQ(RpcBindingSetAuthInfoW(m_binding->Handle(), nullptr, RPC_C_AUTHN_LEVEL_NONE,
                                         RPC_C_AUTHN_WINNT, nullptr, RPC_C_AUTHZ_NONE),
                  RPC_S_OK);
    }
    ~ProbedAgent() override {
        // The binding is freed before Remove takes the agent off NODE1.
        m_binding.reset();
        Remove();
    }

    // The handle is valid only while m_binding lives, which is until the fixture's destructor.
    handle_t Agent() const { return m_binding->Handle(); }

    // The profile NODE1's tools and cluster library read at each use.
    void WriteNode1Profile(const std::string& profile) const { m_lab.Write("NODE1/machine.toml", profile); }

    // A tool in NODE1's system folder: a shell script named `name`.
    void WriteTool(const std::string& name, const std::string& script) const {
        const fs::path file = OnDriveC("WINNT/system32/" + name);
        // Any existing tool, such as the lab's ipconfig.exe, is removed before the script is
        // written in its place.
        fs::remove(file);
        std::ofstream(file) << "#!/bin/sh\n" << script << "\n";
        // The owner may read, write and run the script, and the group may read and run it. Others
        // get no access.
        fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    }

    // Sets (data given) or deletes (no data) a value of NODE1's HKEY_LOCAL_MACHINE.
    static void SetNode1Value(const WCHAR* key, const WCHAR* name, DWORD type, std::u16string_view data,
                              bool remove = false) {
        HKEY root = nullptr;
        // The key is opened, not created, so it must already exist on NODE1.
        ASSERT_EQ(RegConnectRegistryW(deploytest::kNodeName, HKEY_LOCAL_MACHINE, &root), ERROR_SUCCESS);
        HKEY opened = nullptr;
        ASSERT_EQ(RegOpenKeyExW(root, key, 0, KEY_ALL_ACCESS, &opened), ERROR_SUCCESS);
        if (remove) {
            // The deletion's result is ignored, so deleting a value that is not there is harmless.
            RegDeleteValueW(opened, name);
        } else {
            EXPECT_EQ(RegSetValueExW(opened, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                                     static_cast<DWORD>(data.size() * sizeof(WCHAR))),
                      ERROR_SUCCESS);
        }
        RegCloseKey(opened);
        RegCloseKey(root);
    }

    // Starts or stops NODE1's ClusSvc and waits in real time for the new state. The start or stop
    // must be possible from the service's current state, or the assertion fails.
    static void ControlClusterService(bool run) {
        const platform::UniqueServiceHandle manager(
            OpenSCManagerW(deploytest::kNodeName, nullptr, SC_MANAGER_ALL_ACCESS));
        const platform::UniqueServiceHandle service(
            OpenServiceW(manager.Get(), u"ClusSvc", SERVICE_ALL_ACCESS));
        ASSERT_NE(service.Get(), nullptr);
        SERVICE_STATUS status{};
        if (run) {
            ASSERT_TRUE(StartServiceW(service.Get(), 0, nullptr));
        } else {
            ASSERT_TRUE(ControlService(service.Get(), SERVICE_CONTROL_STOP, &status));
        }
        WaitForState(service.Get(), run ? SERVICE_RUNNING : SERVICE_STOPPED);
    }

    struct Capture {
        RPC_STATUS status;
        // The whole buffer is kept, NULs included, so tests can check that nothing was written
        // past the text.
        std::u16string text; // the whole reply buffer
        // Starts at -1, so a call that never sets it shows -1.
        LONG length;
    };
    Capture RunCommandOnNode1(const std::u16string& commandLine) const {
        std::vector<WCHAR> command(kCommandChars, u'\0');
        // The rest of the zero-filled buffer terminates the command. The command line must be
        // shorter than kCommandChars.
        std::copy(commandLine.begin(), commandLine.end(), command.begin());
        std::vector<WCHAR> output(kCommandOutputChars, u'\0');
        LONG length = -1;
        RPC_STATUS status =
            RunCommand(Agent(), command.data(), kCommandChars, output.data(), kCommandOutputChars, &length);
        return {status, std::u16string(output.begin(), output.end()), length};
    }
    Capture IpConfigOfNode1() const {
        std::vector<WCHAR> configuration(kIpConfigChars, u'\0');
        LONG length = -1;
        RPC_STATUS status = GetIpConfig(Agent(), nullptr, configuration.data(), kIpConfigChars, &length);
        return {status, std::u16string(configuration.begin(), configuration.end()), length};
    }

    std::unique_ptr<ClientBinding> m_binding;
};

// The text of a reply buffer up to its first NUL.
std::u16string TextOf(const std::u16string& buffer) {
    // With no NUL, find gives npos and the whole buffer is returned.
    return buffer.substr(0, buffer.find(u'\0'));
}

const WCHAR kProductOptions[] = u"SYSTEM\\CurrentControlSet\\Control\\ProductOptions";
const WCHAR kCurrentVersion[] = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

TEST_F(ProbedAgent, OsVersionNamesTheServicePackAndTheEnterpriseEditionFromTheProductSuite) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        // The `s` literals keep the embedded NULs: each string in the suite ends in NUL, and the
        // list ends in a second one.
        std::u16string suite;       // the REG_MULTI_SZ's characters; empty: the value deleted
        std::u16string servicePack; // empty: CSDVersion deleted
        RPC_STATUS status;
        std::u16string text;
    };
    // The field holds 37 characters, which is this text up to "very d". The 300-character case is
    // cut to the same 37.
    const std::u16string longPack = u"Service Pack 6 with a long and very descriptive name";
    // Enterprise Edition is named only when "Enterprise" is the first string of the suite and
    // matches it exactly. A second-place entry or a prefix match gives kNotEnterprise, and so does
    // a missing suite.
    const Case cases[] = {
        {"Enterprise", u"Enterprise\0\0"s, u"Service Pack 6", RPC_S_OK,
         u"Windows NT, Version 4.0, (Build 1381:Service Pack 6)Enterprise Edition"},
        {"Enterprise first of two", u"Enterprise\0Terminal Server\0\0"s, u"Service Pack 6", RPC_S_OK,
         u"Windows NT, Version 4.0, (Build 1381:Service Pack 6)Enterprise Edition"},
        {"Enterprise second", u"Small Business\0Enterprise\0\0"s, u"Service Pack 6", kNotEnterprise,
         u"Windows NT, Version 4.0, (Build 1381:Service Pack 6)"},
        {"Enterprise as a prefix", u"EnterpriseX\0\0"s, u"Service Pack 6", kNotEnterprise,
         u"Windows NT, Version 4.0, (Build 1381:Service Pack 6)"},
        {"no product suite", u"", u"Service Pack 6", kNotEnterprise,
         u"Windows NT, Version 4.0, (Build 1381:Service Pack 6)"},
        {"no service pack", u"Enterprise\0\0"s, u"", RPC_S_OK,
         u"Windows NT, Version 4.0, (Build 1381:)Enterprise Edition"},
        {"a service pack too long for the field", u"Enterprise\0\0"s, longPack, RPC_S_OK,
         u"Windows NT, Version 4.0, (Build 1381:Service Pack 6 with a long and very d)Enterprise Edition"},
        {"a service pack longer than the version record holds", u"Enterprise\0\0"s, std::u16string(300, u'x'),
         RPC_S_OK,
         u"Windows NT, Version 4.0, (Build 1381:" + std::u16string(37, u'x') + u")Enterprise Edition"},
    };
    for (const Case& c : cases) {
        // An empty suite deletes ProductSuite instead of writing an empty value.
        SetNode1Value(kProductOptions, u"ProductSuite", REG_MULTI_SZ, c.suite, c.suite.empty());
        // CSDVersion gets a trailing NUL; "Service Pack 6" becomes 15 characters, or 30 bytes.
        SetNode1Value(kCurrentVersion, u"CSDVersion", REG_SZ, c.servicePack + u'\0', c.servicePack.empty());
        // A fresh zero-filled buffer is used for each case, so TextOf shows only what this call
        // wrote.
        std::vector<WCHAR> version(kOsVersionChars, u'\0');
        EXPECT_EQ(GetOsVersion(Agent(), version.data(), kOsVersionChars), c.status) << c.name;
        EXPECT_EQ(TextOf(std::u16string(version.begin(), version.end())), c.text) << c.name;
    }
}

TEST_F(ProbedAgent, ClusterInfoGivesEachStatusAsTheClusterSoftwareIs) {
    struct Case {
        const char* name;
        std::string cluster; // NODE1's [cluster] table
        LONG failure;
        LONG nodeState;
        const char16_t* clusterName;
        const char16_t* version;
    };
    // Failures: 1 for no cluster library, 2 for a missing entry point, 4 for a node not listed; 3,
    // the stopped service, is tested separately. Node states: up 0, down 1, paused 2, joining 3,
    // unknown -1. The name "CLUSTER" and version 4.0 appear when the table gives none, and "node1"
    // matches NODE1 regardless of case.
    const Case cases[] = {
        {"up", kCluster, 0, 0, u"TARNCLUS", u"Cluster Version 4.0"},
        {"down, version 1.5",
         "[cluster]\nname = \"OTHER\"\nversion = \"1.5\"\n[[cluster.node]]\nname = \"NODE1\"\nstate = "
         "\"down\"\n",
         0, 1, u"OTHER", u"Cluster Version 1.5"},
        {"paused", "[cluster]\n[[cluster.node]]\nname = \"node1\"\nstate = \"paused\"\n", 0, 2, u"CLUSTER",
         u"Cluster Version 4.0"},
        {"joining", "[cluster]\n[[cluster.node]]\nname = \"NODE1\"\nstate = \"joining\"\n", 0, 3, u"CLUSTER",
         u"Cluster Version 4.0"},
        {"unknown", "[cluster]\n[[cluster.node]]\nname = \"NODE1\"\nstate = \"unknown\"\n", 0, -1, u"CLUSTER",
         u"Cluster Version 4.0"},
        {"no cluster software", "", 1, 77, u"", u""},
        {"library not installed", "[cluster]\ninstalled = false\n", 1, 77, u"", u""},
        {"first entry point missing", kCluster + "missing_entry_point = \"OpenClusterNode\"\n", 2, 77, u"",
         u""},
        {"last entry point missing", kCluster + "missing_entry_point = \"GetClusterKey\"\n", 2, 77, u"", u""},
        {"not a node", "[cluster]\n[[cluster.node]]\nname = \"NODE2\"\n", 4, 77, u"", u""},
    };
    for (const Case& c : cases) {
        // [cluster] must precede its [[cluster.node]] tables and the extra field of the
        // missing-entry-point cases belongs to [cluster]: put the fields right after its header.
        std::string cluster = c.cluster;
        // For example, kCluster plus "missing_entry_point = ..." has that line cut from the end
        // and put back straight after the header.
        if (std::size_t extra = cluster.find("missing_entry_point"); extra != std::string::npos) {
            std::string line = cluster.substr(extra);
            cluster.erase(extra);
            // 10 is the length of "[cluster]\n".
            cluster.replace(cluster.find("[cluster]\n"), 10, "[cluster]\n" + line);
        }
        WriteNode1Profile(kHead + kAdapter + cluster);
        // These are sentinels. The failing cases expect nodeState still 77, that is, left
        // untouched.
        LONG failure = -5;
        LONG nodeState = 77;
        std::vector<WCHAR> name(kClusterNameChars, u'\0');
        std::vector<WCHAR> version(kClusterVersionChars, u'\0');
        const RPC_STATUS status = GetClusterInfo(Agent(), u"NODE1", &failure, &nodeState, name.data(),
                                                 kClusterNameChars, version.data(), kClusterVersionChars);
        // The status is RPC_S_OK exactly when the failure value is 0.
        EXPECT_EQ(status, c.failure == 0 ? RPC_S_OK : kNotEnterprise) << c.name;
        EXPECT_EQ(failure, c.failure) << c.name;
        EXPECT_EQ(nodeState, c.nodeState) << c.name;
        EXPECT_EQ(TextOf(std::u16string(name.begin(), name.end())), c.clusterName) << c.name;
        EXPECT_EQ(TextOf(std::u16string(version.begin(), version.end())), c.version) << c.name;
    }
}

TEST_F(ProbedAgent, ClusterInfoWithTheClusterServiceStoppedIsStatusThree) {
    // Stopping ClusSvc gives failure 3, and starting it again gives 0, so the service's state is
    // read at each call.
    ControlClusterService(false);
    LONG failure = -5;
    LONG nodeState = 77;
    std::vector<WCHAR> name(kClusterNameChars, u'\0');
    std::vector<WCHAR> version(kClusterVersionChars, u'\0');
    EXPECT_EQ(GetClusterInfo(Agent(), u"NODE1", &failure, &nodeState, name.data(), kClusterNameChars,
                             version.data(), kClusterVersionChars),
              kNotEnterprise);
    EXPECT_EQ(failure, 3);

    ControlClusterService(true);
    EXPECT_EQ(GetClusterInfo(Agent(), u"NODE1", &failure, &nodeState, name.data(), kClusterNameChars,
                             version.data(), kClusterVersionChars),
              RPC_S_OK);
    EXPECT_EQ(failure, 0);
}

// "ipconfig /all" of NODE1 as its reply carries it: every carriage return a NUL.
std::u16string WithNulForCr(std::u16string text) {
    // Only CR is replaced; each LF stays, so "\r\n" becomes NUL followed by LF.
    std::replace(text.begin(), text.end(), u'\r', u'\0');
    return text;
}

TEST_F(ProbedAgent, IpConfigReturnsTheToolsOutputWithNulsForCarriageReturns) {
    const std::u16string expected =
        WithNulForCr(u"\r\n"
                     u"Windows NT IP Configuration\r\n"
                     u"\r\n"
                     u"\tHost Name . . . . . . . . . : node1\r\n"
                     u"\tDNS Servers . . . . . . . . : \r\n"
                     u"\tNode Type . . . . . . . . . : Broadcast\r\n"
                     u"\tNetBIOS Scope ID  . . . . . : \r\n"
                     u"\tIP Routing Enabled  . . . . : No\r\n"
                     u"\tWINS Proxy Enabled  . . . . : No\r\n"
                     u"\tNetBIOS Resolution Uses DNS : No\r\n"
                     u"\r\n"
                     u"Ethernet adapter El90x1:\r\n"
                     u"\r\n"
                     u"\tDescription . . . . . . . . : 3Com EtherLink XL Adapter\r\n"
                     u"\tPhysical Address  . . . . . : 00-A0-24-10-01-01\r\n"
                     u"\tDHCP Enabled  . . . . . . . : No\r\n"
                     u"\tIP Address  . . . . . . . . : 10.10.1.11\r\n"
                     u"\tSubnet Mask . . . . . . . . : 255.255.255.0\r\n"
                     u"\tDefault Gateway . . . . . . : \r\n"
                     u"\r\n");
    const Capture capture = IpConfigOfNode1();
    EXPECT_EQ(capture.status, RPC_S_OK);
    // The length counts every character of the text, the NULs in place of CRs included.
    EXPECT_EQ(capture.length, static_cast<LONG>(expected.size()));
    EXPECT_EQ(capture.text.substr(0, expected.size()), expected);
    // Past the text, the buffer holds only NULs.
    EXPECT_EQ(capture.text.find_first_not_of(u'\0', expected.size()), std::u16string::npos);
}

TEST_F(ProbedAgent, IpConfigReportsTcpIpNotRunningNotBoundAndAMissingTool) {
    struct Case {
        const char* name;
        std::string profile;
        bool removeTool;
        RPC_STATUS status;
    };
    // Each failure has its own status: 2 when TCP/IP is not running, 3 with no adapter, 1 with no
    // ipconfig.exe. In every case the buffer is left empty.
    const Case cases[] = {
        {"TCP/IP not running", kHead + "\n[tcpip]\nrunning = false\n" + kAdapter, false, 2},
        {"no adapter", kHead, false, 3},
        {"no ipconfig", kHead + kAdapter, true, 1},
    };
    for (const Case& c : cases) {
        WriteNode1Profile(c.profile);
        if (c.removeTool) {
            // The tool stays removed for later cases, so this case comes last.
            fs::remove(OnDriveC("WINNT/system32/ipconfig.exe"));
        }
        const Capture capture = IpConfigOfNode1();
        EXPECT_EQ(capture.status, c.status) << c.name;
        EXPECT_EQ(capture.length, 0) << c.name; // no length without a text
        EXPECT_EQ(capture.text.find_first_not_of(u'\0'), std::u16string::npos) << c.name;
    }
}

TEST_F(ProbedAgent, IpConfigCarriesTwoThousandCharactersOfALongerOutput) {
    // 3000 characters and a CR LF: more than the 2048 characters the work area once held.
    WriteTool("ipconfig.exe",
              "i=0; while [ $i -lt 300 ]; do printf 'abcdefghi\\r'; i=$((i+1)); done; printf '\\r\\n'");
    const Capture capture = IpConfigOfNode1();
    ASSERT_EQ(capture.status, RPC_S_OK);
    EXPECT_EQ(capture.length, 3002);
    std::u16string line;
    for (int i = 0; i < 200; ++i) {
        line += std::u16string(u"abcdefghi") + u'\0';
    }
    EXPECT_EQ(capture.text.substr(0, 2000), line);
    EXPECT_EQ(capture.text.find_first_not_of(u'\0', 2000), std::u16string::npos);
}

TEST_F(ProbedAgent, RunCommandReturnsTheOutputAsTextOrTheErrorThatEndedTheCapture) {
    // The byte 0xE9 comes back as the character 0xFFE9, so "caf" plus that character plus CR LF is
    // 6 characters.
    WriteTool("latin.exe", "printf 'caf\\351\\r\\n'");
    // The bytes h, 0, i, 0 come back as the two UTF-16 characters "hi".
    WriteTool("wide.exe", "printf 'h\\000i\\000'");
    WriteTool("silent.exe", "exit 3");
    // Output written across pauses is joined into one text of 13 characters. The case runs it as
    // "CHUNKS", and "latin" is run without ".exe".
    WriteTool("chunks.exe", "printf 'one '; sleep 0.05; printf 'two '; sleep 0.05; printf 'three'");
    // The child prints "begun" and then never exits. The call ends with WAIT_TIMEOUT, and that
    // text is not returned.
    WriteTool("endless.exe", "printf 'begun'; sleep 1000");
    // The script writes 1000 lines of 10 bytes each, 10000 bytes, far beyond the read limit.
    WriteTool("flood.exe", "i=0; while [ $i -lt 1000 ]; do printf 'abcdefghi\\n'; i=$((i+1)); done");
    struct Case {
        const char* name;
        std::u16string command;
        RPC_STATUS status;
        std::u16string text;
        LONG length;
    };
    const Case cases[] = {
        {"an answering address", u"ping -n 1 10.10.1.12", RPC_S_OK,
         u"\r\nPinging 10.10.1.12 with 32 bytes of data:\r\n\r\n"
         u"Reply from 10.10.1.12: bytes=32 time<10ms TTL=128\r\n\r\n",
         -2},
        {"a silent address", u"ping -n 1 10.10.1.99", RPC_S_OK,
         u"\r\nPinging 10.10.1.99 with 32 bytes of data:\r\n\r\nRequest timed out.\r\n\r\n", -2},
        {"a byte above 0x7F", u"latin", RPC_S_OK, u"caf\xFFE9\r\n", 6},
        {"UTF-16 output", u"wide.exe", RPC_S_OK, u"hi", 2},
        {"no output", u"silent", RPC_S_OK, u"", 0},
        {"output in chunks", u"CHUNKS", RPC_S_OK, u"one two three", 13},
        {"no such tool", u"nosuchtool -x", ERROR_FILE_NOT_FOUND, u"", 0},
        {"a child that never ends", u"endless", WAIT_TIMEOUT, u"", 0},
    };
    for (const Case& c : cases) {
        const Capture capture = RunCommandOnNode1(c.command);
        EXPECT_EQ(capture.status, c.status) << c.name;
        EXPECT_EQ(TextOf(capture.text), c.text) << c.name;
        // -2 stands for the length of the expected text, for the ping cases whose text is written
        // out in full.
        EXPECT_EQ(capture.length, c.length == -2 ? static_cast<LONG>(c.text.size()) : c.length) << c.name;
    }
    // Beyond the read limit (2046 bytes of the 2048-character reply) the output is dropped.
    const Capture flood = RunCommandOnNode1(u"flood");
    EXPECT_EQ(flood.status, RPC_S_OK);
    EXPECT_EQ(flood.length, 2046);
    EXPECT_EQ(TextOf(flood.text).size(), 2046u);
}

TEST_F(ProbedAgent, RefusesAnAccountThatDoesNotAdministerTheNode) {
    EXPECT_EQ(CheckAccess(Agent()), RPC_S_OK); // the administrator is served

    // The variable is set only for this scope, and the binding below is made after it, so its
    // calls come from Operator. The fixture's own binding keeps the administrator.
    const labtest::ScopedVariable operatorAccount(platform::lab::kAccountVariable, "Operator");
    const ClientBinding binding(u"ncacn_np", u"NODE1", u"");
    ASSERT_EQ(RpcBindingSetAuthInfoW(binding.Handle(), nullptr, RPC_C_AUTHN_LEVEL_NONE, RPC_C_AUTHN_WINNT,
                                     nullptr, RPC_C_AUTHZ_NONE),
              RPC_S_OK);
    // Ping answers any caller, while CheckAccess and RunCommand refuse. The length staying -1
    // shows that RunCommand wrote nothing.
    EXPECT_EQ(Ping(binding.Handle()), RPC_S_OK);
    EXPECT_EQ(CheckAccess(binding.Handle()), static_cast<RPC_STATUS>(ERROR_ACCESS_DENIED));
    std::vector<WCHAR> command(kCommandChars, u'\0');
    std::u16string line = u"ping -n 1 10.10.1.12";
    std::copy(line.begin(), line.end(), command.begin());
    std::vector<WCHAR> output(kCommandOutputChars, u'\0');
    LONG length = -1;
    EXPECT_EQ(RunCommand(binding.Handle(), command.data(), kCommandChars, output.data(), kCommandOutputChars,
                         &length),
              static_cast<RPC_STATUS>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(length, -1);
}

// The default lab's servers, as labs/default describes them, are the case where every check
// passes.
std::string DefaultLabFile(const std::string& path) {
    // The file is read from the source tree given by TARN_SOURCE_DIR. A missing file gives an
    // empty string.
    std::ifstream in(fs::path(TARN_SOURCE_DIR) / "labs" / "default" / path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DefaultLabAgent : public ProbedAgent {
protected:
    DefaultLabAgent()
        : ProbedAgent(DefaultLabFile("NODE1/machine.toml"), DefaultLabFile("NODE2/machine.toml"),
                      "\n[[segment]]\nname = \"interconnect\"\n", DefaultLabFile("fabric/disks.toml")) {}
};

TEST_F(DefaultLabAgent, PassesEverySystemSoftwareAndNetworkCheck) {
    std::vector<WCHAR> version(kOsVersionChars, u'\0');
    EXPECT_EQ(GetOsVersion(Agent(), version.data(), kOsVersionChars), RPC_S_OK);
    EXPECT_EQ(TextOf(std::u16string(version.begin(), version.end())),
              u"Windows NT, Version 4.0, (Build 1381:Service Pack 6)Enterprise Edition");

    LONG failure = -5;
    LONG nodeState = 77;
    std::vector<WCHAR> name(kClusterNameChars, u'\0');
    std::vector<WCHAR> clusterVersion(kClusterVersionChars, u'\0');
    EXPECT_EQ(GetClusterInfo(Agent(), u"NODE1", &failure, &nodeState, name.data(), kClusterNameChars,
                             clusterVersion.data(), kClusterVersionChars),
              RPC_S_OK);
    EXPECT_EQ(failure, 0);
    EXPECT_EQ(nodeState, 0);
    EXPECT_EQ(TextOf(std::u16string(name.begin(), name.end())), u"TARNCLUS");

    const Capture configuration = IpConfigOfNode1();
    EXPECT_EQ(configuration.status, RPC_S_OK);
    // The adapters are checked by searching for these lines, not by comparing the whole output.
    for (const char16_t* line :
         {u"Ethernet adapter El90x1:", u"IP Address  . . . . . . . . : 10.10.1.11",
          u"Ethernet adapter El90x2:", u"IP Address  . . . . . . . . : 192.168.100.1"}) {
        EXPECT_NE(configuration.text.find(line), std::u16string::npos) << platform::ToUtf8(line);
    }

    // One address on each segment is pinged, and a reply line containing "TTL=" shows it answered.
    for (const char16_t* address : {u"10.10.1.12", u"192.168.100.2"}) {
        const Capture ping = RunCommandOnNode1(u"ping -n 1 " + std::u16string(address));
        EXPECT_EQ(ping.status, RPC_S_OK);
        EXPECT_NE(TextOf(ping.text).find(u"TTL="), std::u16string::npos) << platform::ToUtf8(address);
    }
}

} // namespace
