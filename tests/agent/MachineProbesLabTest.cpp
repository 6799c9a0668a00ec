// Machine identification (procedure 2) and adapter slot detection (procedure 5) as the console
// meets them: one agent on each computer of a lab whose computers differ in their hardware (the
// board text's sources, the ROM's identification table, the PCI functions and slots, the two
// drivers), called over the computer's named pipe. The machine index, which only the agent's
// later procedures read, and the slot lookup by identity are checked in this process acting as
// a process of the computer.
#include "tests/agent/AgentBinding.h"
#include "tests/agent/ChildProgram.h"

#include "agent/endpoint/MachineIdentification.h"
#include "agent/endpoint/ProbeOperations.h"
#include "agent/include/NodeAgentClient.h"
#include "agent/probes/slots/SlotLookup.h"
#include "platform/clock/Clock.h"
#include "platform/devices/EisaId.h"
#include "platform/text/Utf16.h"
#include "platform/win32/WinError.h"
#include "tests/lab/support/NodeProcesses.h"
#include "tests/lab/support/TempLab.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>

namespace {

using agenttest::BuildProgram;
using agenttest::ChildProgram;
using labtest::ScopedVariable;

// Each computer of the lab and its machine.toml.
const std::map<std::string, std::string>& Computers() {
    static const std::map<std::string, std::string> computers = {
        // The default hardware: board text from the EISA data, two adapters of one model, the
        // fibre channel host controller, the detection driver started on demand.
        {"NODE1", ""},
        // A certified board of table 0 only; adapters on the system board, behind a bridge, and
        // a dual-port (multi-function) adapter.
        {"MIXED", R"(
[machine]
board = "VELTRA ARKON 2100 SYSTEM BOARD"
[[pci]]
bus = 0
device = 0
vendor = 0x8086
device_id = 0x7190
class = 6
slot = "embedded"
[[pci]]
bus = 0
device = 3
vendor = 0x10B7
device_id = 0x9055
class = 2
slot = "embedded"
[[pci]]
bus = 0
device = 4
vendor = 0x10B7
device_id = 0x9055
class = 2
slot = "embedded"
[[pci]]
bus = 0
device = 9
vendor = 0x1011
device_id = 0x0019
subsystem = 0xB0BC
class = 2
slot = 4
[[pci]]
bus = 0
device = 9
function = 1
vendor = 0x1011
device_id = 0x0019
subsystem = 0xB0BC
class = 2
slot = 4
[[pci]]
bus = 1
device = 2
vendor = 0x8086
device_id = 0x1229
class = 2
[[pci]]
bus = 0
device = 10
vendor = 0x1077
device_id = 0x2100
class = 2
subclass = 0x80
slot = 6
[[bridge]]
bus = 0
device = 14
secondary_bus = 1
slot = 5
)"},
        // The EISA key without its value: the ROM's name between "VELTRA " and "SYSTEM". No
        // detection driver.
        {"SUFFIX", R"(
[machine]
detection_driver = "absent"
[eisa]
configuration_data = false
[rom]
name = "ARKON 6400"
)"},
        // No EISA key: "VELTRA " and the ROM's name, found past another entry. No network function.
        {"ROMONLY", R"(
[eisa]
adapter_key = false
[rom]
name = "TORVAN 700"
[[pci]]
bus = 0
device = 0
vendor = 0x8086
device_id = 0x7190
class = 6
slot = 0
)"},
        // No EISA key and no health driver: no ROM, no slot.
        {"NOHEALTH", R"(
[eisa]
adapter_key = false
[health]
installed = false
)"},
        // The table's signature in lower case; 13 network functions.
        {"LOWERSIT", R"(
[eisa]
adapter_key = false
[rom]
name = "HALDEN 90"
signature = "!sit"
)" +
                         [] {
                             std::string functions;
                             for (int device = 1; device <= 13; ++device) {
                                 functions += "[[pci]]\nbus = 0\ndevice = " + std::to_string(device) +
                                              "\nvendor = 0x10B7\ndevice_id = 0x9000\nclass = 2\nslot = " +
                                              std::to_string(device) + "\n";
                             }
                             return functions;
                         }()},
        // A machine-name entry longer than a name may be; one adapter no model claims, in a slot the
        // health driver does not know.
        {"OVERSIZE", R"(
[eisa]
adapter_key = false
[rom]
name = ")" + std::string(254, 'N') +
                         R"("
[[pci]]
bus = 0
device = 5
vendor = 0x1234
device_id = 0x5678
class = 2
)"},
        // A health driver that refuses the ROM read; three adapters no model claims.
        {"REFUSED", R"(
[eisa]
adapter_key = false
[health]
rom_read = false
[[pci]]
bus = 0
device = 5
vendor = 0x1234
device_id = 0x0001
class = 2
slot = 2
[[pci]]
bus = 0
device = 6
vendor = 0x1234
device_id = 0x0002
class = 2
slot = "embedded"
[[pci]]
bus = 0
device = 7
vendor = 0x1234
device_id = 0x0003
class = 2
slot = 7
)"},
        // A code-named board in lower case; EISA controllers in slots 2 and 4.
        {"ALIAS", R"(
[machine]
board = "veltra kestrel system board"
[eisa]
slots = ["", "VLT2100", "", "VLT2100", "VLT9999"]
)"},
        // "SYSTEM" with nothing after it: an empty board text.
        {"EMPTYBOARD", R"(
[machine]
board = ""
)"},
    };
    return computers;
}

// The lab of the suite, started once; an agent in the foreground on each computer.
class MachineProbesLab : public testing::Test {
protected:
    static void SetUpTestSuite() {
        lab = new labtest::TempLab;
        lab->WriteComputers(Computers(), labtest::FreePorts(Computers().size() + 1));
        ChildProgram start(BuildProgram("ntlab"), LabArguments({"start"}));
        started = start.WaitForExit() == 0;
        startOutput = start.Output();
        if (!started) {
            return;
        }
        for (const auto& [name, profile] : Computers()) {
            agents.push_back(std::make_unique<ChildProgram>(
                BuildProgram("ntlab"),
                LabArguments({"exec", name, "--", BuildProgram("VtarnSvc.exe").string(), "-debug"})));
        }
        // Each agent answers once it has registered its endpoints with its computer.
        AsTheWorkstation workstation;
        const auto deadline = platform::DeadlineAfter(60000);
        for (const auto& [name, profile] : Computers()) {
            agenttest::AgentBinding binding(u"ncacn_np:" + platform::ToUtf16(name));
            while (nodeagent::Ping(binding.Handle()) != RPC_S_OK &&
                   std::chrono::steady_clock::now() < deadline) {
                Sleep(100);
            }
        }
    }

    static void TearDownTestSuite() {
        for (std::unique_ptr<ChildProgram>& agent : agents) {
            agent->Signal(SIGINT);
            agent->WaitForExit(10000);
        }
        agents.clear();
        if (started) {
            ChildProgram stop(BuildProgram("ntlab"), LabArguments({"stop"}));
            stop.WaitForExit();
        }
        delete lab;
        lab = nullptr;
    }

    void SetUp() override { ASSERT_TRUE(started) << startOutput; }

    static std::vector<std::string> LabArguments(std::vector<std::string> arguments) {
        std::vector<std::string> all = {"--lab", lab->Folder().string(), "--time-scale", "0.05"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return all;
    }

    // This process as the lab's workstation, as the console is.
    struct AsTheWorkstation {
        AsTheWorkstation()
            : labVariable("VTARN_LAB", lab->Folder().string()), computer("VTARN_COMPUTER", std::nullopt),
              folder("VTARN_COMPUTER_DIR", std::nullopt), node("VTARN_NTNODE", std::nullopt),
              account("VTARN_ACCOUNT", std::nullopt) {}
        ScopedVariable labVariable, computer, folder, node, account;
    };

    // This process as a process of `name`, as the agent there is.
    struct AsAProcessOf {
        explicit AsAProcessOf(const std::string& name)
            : labVariable("VTARN_LAB", lab->Folder().string()), computer("VTARN_COMPUTER", name),
              folder("VTARN_COMPUTER_DIR", (lab->Folder() / "state" / name).string()),
              node("VTARN_NTNODE", std::nullopt), account("VTARN_ACCOUNT", std::nullopt) {}
        ScopedVariable labVariable, computer, folder, node, account;
    };

    struct ModelReply {
        RPC_STATUS status;
        std::u16string model;
    };
    static ModelReply GetMachineModel(const std::string& computer, LONG selector) {
        AsTheWorkstation workstation;
        agenttest::AgentBinding binding(u"ncacn_np:" + platform::ToUtf16(computer));
        std::array<WCHAR, 256> model{};
        RPC_STATUS status = nodeagent::GetMachineModel(binding.Handle(), selector, model.data(), 256);
        return {status, model.data()};
    }

    struct NicReply {
        RPC_STATUS status;
        LONG nextAdapter;
        std::u16string adapters;
        LONG separators;
        std::u16string others;
    };
    static NicReply GetNicSlots(const std::string& computer, LONG nextAdapter, LONG separators) {
        AsTheWorkstation workstation;
        agenttest::AgentBinding binding(u"ncacn_np:" + platform::ToUtf16(computer));
        std::array<WCHAR, 1000> adapters{};
        std::array<WCHAR, 256> others{};
        RPC_STATUS status = nodeagent::GetNicSlots(binding.Handle(), nullptr, &nextAdapter, adapters.data(),
                                                   1000, &separators, others.data(), 256);
        return {status, nextAdapter, adapters.data(), separators, others.data()};
    }

    static labtest::TempLab* lab;
    static bool started;
    static std::string startOutput;
    static std::vector<std::unique_ptr<ChildProgram>> agents;
};

labtest::TempLab* MachineProbesLab::lab = nullptr;
bool MachineProbesLab::started = false;
std::string MachineProbesLab::startOutput;
std::vector<std::unique_ptr<ChildProgram>> MachineProbesLab::agents;

struct ModelCase {
    const char* computer;
    LONG selector;
    RPC_STATUS status;
    const char16_t* model;
};

TEST_F(MachineProbesLab, MachineModelFromEachSourceOfTheBoardText) {
    const ModelCase cases[] = {
        // EISA data with "SYSTEM": the certified key as stored.
        {"NODE1", 0, 0, u"VELTRA ARKON 6400 SYSTEM BOARD"},
        {"NODE1", 1, 0, u"VELTRA ARKON 6400 SYSTEM BOARD"},
        // Certified for one kit only: the board text as read.
        {"MIXED", 0, 0, u"VELTRA ARKON 2100 SYSTEM BOARD"},
        {"MIXED", 1, 1200, u"VELTRA ARKON 2100 SYSTEM BOARD"},
        // The key without its value: "SYSTEM" joined to the ROM's name without a blank.
        {"SUFFIX", 0, 1200, u"VELTRA ARKON 6400SYSTEM"},
        // No key: the leading part of a short key matches that row first.
        {"ROMONLY", 0, 0, u"VELTRA TORVAN 700"},
        {"NOHEALTH", 0, 1200, u"Unsupport machine type."},
        // "!sit" in lower case is found; the text is a leading part of a long key.
        {"LOWERSIT", 0, 0, u"VELTRA HALDEN 90 SYSTEM BOARD"},
        {"OVERSIZE", 0, 1200, u"Unsupport machine type."},
        {"REFUSED", 0, 1200, u"Unsupport machine type."},
        // Letter case does not matter; a code-named board shows its display name.
        {"ALIAS", 0, 0, u"VELTRA ARKON 8900 SYSTEM BOARD"},
        // An empty text matches the placeholder row: not certified.
        {"EMPTYBOARD", 0, 1200, u""},
        // Selector 3 makes no check and leaves the reply empty.
        {"MIXED", 3, 0, u""},
        {"NOHEALTH", 3, 0, u""},
    };
    for (const ModelCase& c : cases) {
        const ModelReply reply = GetMachineModel(c.computer, c.selector);
        EXPECT_EQ(reply.status, c.status) << c.computer << " selector " << c.selector;
        EXPECT_EQ(reply.model, c.model) << c.computer << " selector " << c.selector;
    }
}

struct NicCase {
    const char* computer;
    RPC_STATUS status;
    const char16_t* adapters;
    LONG nextAdapter; // from 3
    const char16_t* others;
    LONG separators; // from 5
};

TEST_F(MachineProbesLab, NetworkAdapterSlotsByModel) {
    const NicCase cases[] = {
        // The host controller is neither reported nor left unclassified.
        {"NODE1", 0, u"||NIC3|3Com EtherLink XL PCI Adapter: 1, 2|", 4, u"", 5},
        // Two embedded adapters of one model once; the adapter behind the bridge in the bridge's
        // slot; a dual-port adapter once.
        {"MIXED", 0,
         u"||NIC3|3Com Fast EtherLink XL 10/100 PCI Adapter: embedded|"
         u"||NIC4|Intel EtherExpress PRO/100 Adapter: 5|"
         u"||NIC5|Veltra NC3121 Dual Port 10/100 Adapter: 4|",
         6, u"", 5},
        // One unclassified adapter: no separator counted.
        {"OVERSIZE", 1, u"", 3, u"ONIC|unknown|", 5},
        // Three: two separators.
        {"REFUSED", 1, u"", 3, u"ONIC|2, embedded, 7|", 7},
        {"ROMONLY", 2, u"", 3, u"", 5},
        // A 13th network function, a missing health driver, a missing detection driver.
        {"LOWERSIT", 3, u"", 3, u"", 5},
        {"NOHEALTH", 3, u"", 3, u"", 5},
        {"SUFFIX", 3, u"", 3, u"", 5},
    };
    for (const NicCase& c : cases) {
        const NicReply reply = GetNicSlots(c.computer, 3, 5);
        EXPECT_EQ(reply.status, c.status) << c.computer;
        EXPECT_EQ(reply.adapters, c.adapters) << c.computer;
        EXPECT_EQ(reply.nextAdapter, c.nextAdapter) << c.computer;
        EXPECT_EQ(reply.others, c.others) << c.computer;
        EXPECT_EQ(reply.separators, c.separators) << c.computer;
    }
}

TEST_F(MachineProbesLab, TheMachineIndexIsKeptForLaterProceduresAndSelectorThreeLeavesIt) {
    AsAProcessOf node("NODE1");
    agent::MachineIdentification machine;
    std::array<WCHAR, 256> model{};
    EXPECT_EQ(agent::probes::IdentifyMachine(machine, 0, model.data(), 256), 0u);
    EXPECT_EQ(machine.MachineIndex(), 9);
    EXPECT_EQ(agent::probes::IdentifyMachine(machine, 1, model.data(), 256), 0u);
    EXPECT_EQ(machine.MachineIndex(), 4);

    model.fill(u'x');
    model.back() = 0;
    EXPECT_EQ(agent::probes::IdentifyMachine(machine, 3, model.data(), 256), 0u);
    EXPECT_EQ(machine.MachineIndex(), 4);
    EXPECT_EQ(model[0], u'x');

    AsAProcessOf other("NOHEALTH");
    EXPECT_EQ(agent::probes::IdentifyMachine(machine, 0, model.data(), 256), 1200u);
    EXPECT_EQ(machine.MachineIndex(), 0);
}

struct LookupCase {
    const char* computer;
    WORD vendor;
    WORD device;
    DWORD board;
    std::vector<WORD> slots;
};

TEST_F(MachineProbesLab, SlotLookupByIdentity) {
    const DWORD eisaHost = platform::devices::CompressEisaId("VLT2100");
    const LookupCase cases[] = {
        {"NODE1", 0x1077, 0x2100, 0, {3}},
        {"NODE1", 0x10DF, 0xF800, 0, {}},
        // By subsystem identifier, both functions of the device; bridges never match.
        {"MIXED", 0x1011, 0xB0BC, 0, {4, 4}},
        {"MIXED", 0x1011, 0x0024, 0, {}},
        // Behind the bridge: the bridge's slot.
        {"MIXED", 0x8086, 0x1229, 0, {5}},
        // EISA boards by position, empty slots counted, after the PCI matches.
        {"ALIAS", 0x1077, 0x2100, eisaHost, {3, 2, 4}},
        {"ALIAS", 0, 0, platform::devices::CompressEisaId("VLT9999"), {5}},
        // Without the health driver the matches have no slot; without the detection driver none.
        {"NOHEALTH", 0x1077, 0x2100, 0, {0xFFFF}},
        {"SUFFIX", 0x1077, 0x2100, 0, {}},
    };
    for (const LookupCase& c : cases) {
        AsAProcessOf process(c.computer);
        EXPECT_EQ(agent::probes::LookUpSlotsByIdentity(c.vendor, c.device, c.board), c.slots) << c.computer;
    }
}

} // namespace
