// The storage probes of one node (procedures 9 without another node, 10, 11 and 13) as the
// agent runs them: this test process acts as a process of each computer of a lab whose
// computers differ in their storage controllers, drivers, storage boxes and services, and calls
// the probes with the buffer sizes the console passes. The records are compared token for
// token with the records written out here.
#include "agent/coordination/RelayExchange.h"
#include "agent/endpoint/MachineIdentification.h"
#include "agent/endpoint/ProbeOperations.h"
#include "agent/include/NodeAgentBufferSizes.h"
#include "agent/probes/storage/FirmwareRecordCounter.h"
#include "platform/lab/LabEnvironment.h"
#include "platform/text/Utf16.h"
#include "platform/win32/WinError.h"
#include "tests/lab/support/LabRuns.h"
#include "tests/lab/support/NodeProcesses.h"
#include "tests/lab/support/TempLab.h"
#include "tests/probes/StorageProfiles.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace env = platform::lab;

using labtest::ScopedVariable;
using storagetest::kFibreArrayPort;

constexpr const char* kTimeScale = "0.02";
constexpr LONG kTessel = 0;
constexpr LONG kOrrin = 1;
constexpr LONG kMarden = 2;
// The board of the default hardware, "VELTRA ARKON 6400 SYSTEM BOARD", in each model table.
constexpr LONG kArkon6400InTesselTable = 9;
constexpr LONG kArkon6400InOrrinTable = 4;

std::string Service(const std::string& name) {
    return "[[service]]\nname = \"" + name + "\"\ntype = \"kernel_driver\"\nstate = \"running\"\n";
}

// A PCI function of the host controller of the Tessel and Marden kits.
std::string FibreHost(int device, int slot) {
    return "[[pci]]\nbus = 0\ndevice = " + std::to_string(device) +
           "\nvendor = 0x1077\ndevice_id = 0x2100\nclass = 2\nsubclass = 0x80\nslot = " +
           std::to_string(slot) + "\n";
}

// The Orrin kit's Emulex adapter.
std::string EmulexHost(int device, int slot) {
    return "[[pci]]\nbus = 0\ndevice = " + std::to_string(device) +
           "\nvendor = 0x10DF\ndevice_id = 0xF800\nclass = 0x0C\nsubclass = 0x04\nslot = " +
           std::to_string(slot) + "\n";
}

const std::string kHostBridge =
    "[[pci]]\nbus = 0\ndevice = 0\nvendor = 0x8086\ndevice_id = 0x7190\nclass = 6\n"
    "slot = \"embedded\"\n";

// An Emulex port with `luns` logical units of the Orrin kit's storage device.
std::string EmulexPort(const std::string& kind, int number, int luns) {
    std::string port = "[[storage_port]]\nkind = \"" + kind + "\"\nnumber = " + std::to_string(number) +
                       "\nminiport = \"lp6000\"\nrevision = \"1.30a1\"\n";
    if (luns > 0) {
        port += "[[storage_port.device]]\ntarget = 1\nluns = " + std::to_string(luns) +
                "\nvendor = \"VLT\"\nproduct = \"RS2000 RAID\"\n";
    }
    return port;
}

// Each computer of the lab and its machine.toml.
const std::map<std::string, std::string>& Computers() {
    static const std::map<std::string, std::string> computers = {
        // The default hardware (one host controller in slot 3) and a fibre array.
        {"BOXFOUND", kFibreArrayPort},
        {"NOADAPTER", kHostBridge + kFibreArrayPort},
        {"NOSLOT", "[health]\nslot_query = false\n" + kFibreArrayPort},
        {"NODRIVER", R"(
[[storage_port]]
kind = "fibre_array"
driver_version = ""
[[storage_port.device]]
target = 0
type = "array_controller"
revision = "2.10"
box_product = "DORNHELM FA100"
)"},
        {"BOXABSENT", R"(
[[storage_port]]
kind = "fibre_array"
[[storage_port.device]]
target = 0
type = "array_controller"
revision = "1.50"
box_product = "DORNHELM FA200"
box_present = false
)"},
        {"NOCONTROLLER", "[[storage_port]]\nkind = \"fibre_array\"\n[[storage_port.device]]\ntarget = 2\n"},
        {"CLUSDISK", kFibreArrayPort + Service("ClusDisk")},
        // Marden: two host controllers, each with its fibre array, and the redundancy service.
        {"MARDEN2", kHostBridge + FibreHost(13, 3) + FibreHost(14, 5) + kFibreArrayPort + kFibreArrayPort +
                        Service("RizodUz")},
        // The Orrin kit.
        // Port 0 is a fibre array whose driver does not know the Emulex request; port 1 answers it.
        {"ORRIN", kHostBridge + EmulexHost(9, 4) + "[[storage_port]]\nkind = \"fibre_array\"\n" +
                      EmulexPort("scsi", 1, 4) + Service("DualrouteAgent")},
        {"ORRINCLUS", kHostBridge + EmulexHost(9, 4) + EmulexPort("scsi", 0, 2) + Service("DualrouteAgent") +
                          Service("ClusDisk")},
        {"ORRINNOBOX", kHostBridge + EmulexHost(9, 4) + EmulexPort("scsi", 0, 0)},
        {"ORRINNOSLOT", "[health]\nslot_query = false\n" + kHostBridge + EmulexHost(9, 4)},
    };
    return computers;
}

// The mailbox as the probes see it: posts are noted, fetches find nothing.
class NotingRelay final : public agent::coordination::Relay {
public:
    struct Posted {
        LONG key;
        LONG tag;
        LONG size;
        friend bool operator==(const Posted&, const Posted&) = default;
    };
    RPC_STATUS Post(LONG senderKey, LONG tag, const BYTE*, LONG size) override {
        posts.push_back({senderKey, tag, size});
        return RPC_S_OK;
    }
    RPC_STATUS Fetch(LONG, LONG, BYTE*, LONG, LONG* size) override {
        *size = 0;
        return RPC_S_OUT_OF_RESOURCES;
    }
    std::vector<Posted> posts;
};

void PrintTo(const NotingRelay::Posted& posted, std::ostream* out) {
    *out << "{" << posted.key << ", 0x" << std::hex << posted.tag << std::dec << ", " << posted.size << "}";
}

class StorageProbes : public testing::Test {
protected:
    static void SetUpTestSuite() {
        lab = new labtest::TempLab;
        lab->WriteComputers(Computers(), labtest::FreePorts(Computers().size() + 1));
        const labtest::NtlabRun start = labtest::RunNtlab(Ntlab({"start"}));
        started = start.exitCode == 0;
        startOutput = start.output;
    }

    static void TearDownTestSuite() {
        if (started) {
            labtest::RunNtlab(Ntlab({"stop"}));
        }
        delete lab;
        lab = nullptr;
    }

    void SetUp() override { ASSERT_TRUE(started) << startOutput; }

    static std::vector<std::string> Ntlab(std::vector<std::string> arguments) {
        std::vector<std::string> all = {"--lab", lab->Folder().string(), "--time-scale", kTimeScale};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return all;
    }

    // This process as a process of `name`, as the agent there is.
    struct AsAProcessOf {
        explicit AsAProcessOf(const std::string& name)
            : labVariable(env::kLabVariable, lab->Folder().string()), computer(env::kComputerVariable, name),
              folder(env::kComputerDirVariable, (lab->Folder() / "state" / name).string()),
              node(env::kNodeAddressVariable, std::nullopt), account(env::kAccountVariable, std::nullopt) {}
        ScopedVariable labVariable, computer, folder, node, account;
    };

    struct Reply {
        RPC_STATUS status = 0;
        std::u16string record;
        LONG number = 0; // the in/out integer of procedures 10 and 11
        std::vector<NotingRelay::Posted> posts;
    };

    // The machine index procedure 2 leaves for the default hardware's board.
    struct ArkonMachine : agent::MachineIdentification {
        explicit ArkonMachine(LONG index) { SetMachineIndex(index); }
    };

    // Procedure 9 on `computer` without another node, the record starting with the console's blank.
    static Reply TestStorage(const std::string& computer, LONG configuration) {
        AsAProcessOf process(computer);
        NotingRelay relay;
        agent::StorageContext context{&relay, 1, {}};
        std::vector<WCHAR> record(nodeagent::kStorageRecordChars, 0);
        record[0] = u' ';
        Reply reply;
        reply.status =
            agent::probes::TestStorage(context, ArkonMachine(kArkon6400InTesselTable), nullptr, configuration,
                                       record.data(), nodeagent::kStorageRecordChars);
        reply.record = record.data();
        reply.posts = relay.posts;
        return reply;
    }

    static Reply ListControllerSlots(const std::string& computer) {
        AsAProcessOf process(computer);
        NotingRelay relay;
        agent::StorageContext context{&relay, 2, {}};
        std::vector<WCHAR> record(nodeagent::kControllerSlotsChars, 0);
        Reply reply;
        reply.status = agent::probes::ListControllerSlots(context, ArkonMachine(kArkon6400InOrrinTable),
                                                          kOrrin, &reply.number, record.data(),
                                                          nodeagent::kControllerSlotsChars);
        reply.record = record.data();
        reply.posts = relay.posts;
        return reply;
    }

    static Reply ReadDriverRevision(const std::string& computer, LONG controllers) {
        AsAProcessOf process(computer);
        agent::StorageContext context;
        std::vector<WCHAR> record(nodeagent::kDriverRevisionChars, 0);
        record[0] = u' ';
        Reply reply;
        reply.number = -7;
        reply.status = agent::probes::ReadDriverRevision(context, kOrrin, controllers, &reply.number,
                                                         record.data(), nodeagent::kDriverRevisionChars);
        reply.record = record.data();
        return reply;
    }

    static Reply DetectStorageBox(const std::string& computer, LONG port) {
        AsAProcessOf process(computer);
        agent::StorageContext context;
        std::vector<WCHAR> record(nodeagent::kStorageBoxChars, 0);
        record[0] = u' ';
        Reply reply;
        reply.status = agent::probes::DetectStorageBox(context, ArkonMachine(kArkon6400InOrrinTable), kOrrin,
                                                       port, record.data(), nodeagent::kStorageBoxChars);
        reply.record = record.data();
        return reply;
    }

    static labtest::TempLab* lab;
    static bool started;
    static std::string startOutput;
};

labtest::TempLab* StorageProbes::lab = nullptr;
bool StorageProbes::started = false;
std::string StorageProbes::startOutput;

std::u16string U(const std::string& text) {
    return platform::ToUtf16(text);
}

const std::string kDetect = "TTD|Detect: Veltra FC-2100 Fibre Channel Host Adapter";
const std::string kSlot3 = "|MSP|Veltra FC-2100 Fibre Channel Host Adapter  located in slot number(s): 3|";
const std::string kDriverTitle = "||TTADRV|Check driver.";
const std::string kDriver24 = "|MAPDRV|Detected driver version  2.4|TAPDRV";
const std::string kBoxTitle = "||TTASTO|Detect Veltra external storage device.";
const std::string kNoDriver =
    "|MAFDRV|The operation failure may be the result of drive not being attached to the "
    "controller.|MAFDRV2|No driver found for this hardware.|TAFDRV";

std::string Firmware(int number, const std::string& revision) {
    return "|TFRM" + std::to_string(number) + "|" + revision + "|";
}

TEST_F(StorageProbes, TesselAdapterDriverAndStorageBox) {
    struct Case {
        const char* computer;
        RPC_STATUS status;
        std::string record; // @ stands for the next firmware record's number
        std::size_t emptyPosts;
    };
    const Case cases[] = {
        {"BOXFOUND", 0,
         kDetect + kSlot3 + kDriverTitle + kDriver24 + kBoxTitle + Firmware(0, "2.10") +
             "|MAPSTO|Found the device  Veltra Dornhelm FA200 Fibre Array|TAPSTO|TTP|",
         0},
        // Without the adapter nothing else is looked at; the other node is told there are no drives.
        {"NOADAPTER", 1200, kDetect + "|MSF|Veltra FC-2100 Fibre Channel Host Adapter  : not found.|TTF|", 1},
        // A slot that cannot be read is reported and the adapter still counts.
        {"NOSLOT", 0,
         kDetect +
             "|MSF|Failed to get slot number. Veltra System Management Driver is not installed or is not "
             "running." +
             kDriverTitle + kDriver24 + kBoxTitle + Firmware(0, "2.10") +
             "|MAPSTO|Found the device  Veltra Dornhelm FA200 Fibre Array|TAPSTO|TTP|",
         0},
        // The box check runs behind a controller whose driver tells no version.
        {"NODRIVER", 2001,
         kDetect + kSlot3 + kDriverTitle + kBoxTitle + Firmware(0, "2.10") +
             "|MAPSTO|Found the device  Veltra Dornhelm FA100 Fibre Array|TAPSTO" + kNoDriver + "|TTF|",
         0},
        // A box that does not answer behind its controller, and a fibre array without one.
        {"BOXABSENT", 0,
         kDetect + kSlot3 + kDriverTitle + kDriver24 + kBoxTitle + Firmware(0, "1.50") + "|TAFSTO|TTP|", 0},
        {"NOCONTROLLER", 0, kDetect + kSlot3 + kDriverTitle + kDriver24 + kBoxTitle + "|TAFSTO|TTP|", 0},
        {"CLUSDISK", 0,
         kDetect + kSlot3 + kDriverTitle + kDriver24 + kBoxTitle +
             "|MAWSTO|This operation will not be performed with the MSC clusdisk driver running.|TAWSTO|TTP|",
         0},
    };
    for (const Case& c : cases) {
        const int firmware = agent::probes::NextFirmwareRecordNumber();
        std::string expected = c.record;
        if (auto at = expected.find("|TFRM0|"); at != std::string::npos) {
            expected.replace(at, 7, "|TFRM" + std::to_string(firmware) + "|");
        }
        const Reply reply = TestStorage(c.computer, kTessel);
        EXPECT_EQ(reply.status, c.status) << c.computer;
        EXPECT_EQ(reply.record, U(expected)) << c.computer;
        EXPECT_EQ(reply.posts, std::vector<NotingRelay::Posted>(c.emptyPosts, {1, 0x20000, 0})) << c.computer;
    }
}

TEST_F(StorageProbes, MardenSecondControllerFirmwareAndRedundancyService) {
    // One controller: the redundancy service does not run.
    int firmware = agent::probes::NextFirmwareRecordNumber();
    Reply reply = TestStorage("BOXFOUND", kMarden);
    EXPECT_EQ(reply.status, 0u);
    EXPECT_EQ(reply.record,
              U(kDetect + kSlot3 + kDriverTitle + kDriver24 + kBoxTitle + Firmware(firmware, "2.10") +
                "|MAPSTO|Found the device  Veltra Dornhelm FA200 Fibre Array|TAPSTO|TTP||TFODO|"));

    // Two controllers: the second slot as the second adapter, the version once, a box check and a
    // firmware record behind each, numbered on from the first call's.
    firmware = agent::probes::NextFirmwareRecordNumber();
    reply = TestStorage("MARDEN2", kMarden);
    const std::string box = "|MAPSTO|Found the device  Veltra Dornhelm FA200 Fibre Array|TAPSTO";
    EXPECT_EQ(reply.status, 0u);
    EXPECT_EQ(reply.record,
              U(kDetect + kSlot3 +
                "|MSP2|Veltra FC-2100 Fibre Channel Host Adapter  located in slot number(s): 5|" +
                kDriverTitle + kDriver24 + kBoxTitle + Firmware(firmware, "2.10") + box + kBoxTitle +
                Firmware(firmware + 1, "2.10") + box + "|TTP||TPODO|"));
    // Tessel shows the second slot as a first adapter's.
    reply = TestStorage("MARDEN2", kTessel);
    EXPECT_NE(
        reply.record.find(u"|MSP|Veltra FC-2100 Fibre Channel Host Adapter  located in slot number(s): 5|"),
        std::u16string::npos);
    EXPECT_EQ(reply.record.find(u"TPODO"), std::u16string::npos);
}

TEST_F(StorageProbes, OrrinControllerSlots) {
    struct Case {
        const char* computer;
        RPC_STATUS status;
        LONG count;
        const char* record;
        std::size_t emptyPosts;
    };
    const Case cases[] = {
        {"ORRIN", 0, 1, "|PS1|Emulex LightPulse LP8000 Fibre Channel Adapter  located in slot number(s): 4|",
         0},
        {"ORRINNOSLOT", 1200, 1,
         "|FL1|Failed to get slot number. Veltra System Management Driver is not installed or is not "
         "running.|",
         1},
        {"BOXFOUND", 0, 0, "", 0},
    };
    for (const Case& c : cases) {
        const Reply reply = ListControllerSlots(c.computer);
        EXPECT_EQ(reply.status, c.status) << c.computer;
        EXPECT_EQ(reply.number, c.count) << c.computer;
        EXPECT_EQ(reply.record, U(c.record)) << c.computer;
        EXPECT_EQ(reply.posts, std::vector<NotingRelay::Posted>(c.emptyPosts, {2, 0x20000, 0})) << c.computer;
    }
}

TEST_F(StorageProbes, OrrinDriverRevisionFromTheFirstPortThatAnswers) {
    struct Case {
        const char* computer;
        LONG controllers;
        LONG port; // from -7
        const char* record;
    };
    const Case cases[] = {
        {"ORRIN", 1, 1, " |MP|Detected driver revision 1.30a1|"},
        {"ORRIN", 5, 1, " |MP|Detected driver revision 1.30a1|"},
        {"ORRINCLUS", 1, 0, " |MP|Detected driver revision 1.30a1|"},
        {"ORRINCLUS", 0, -7, " "},
        {"BOXFOUND", 2, -7, " "},
    };
    for (const Case& c : cases) {
        const Reply reply = ReadDriverRevision(c.computer, c.controllers);
        EXPECT_EQ(reply.status, 0u) << c.computer;
        EXPECT_EQ(reply.number, c.port) << c.computer << " " << c.controllers;
        EXPECT_EQ(reply.record, U(c.record)) << c.computer << " " << c.controllers;
    }
}

TEST_F(StorageProbes, OrrinStorageBoxAndMultipathSoftware) {
    struct Case {
        const char* computer;
        LONG port;
        RPC_STATUS status;
        const char* record;
    };
    const Case cases[] = {
        {"ORRIN", 1, 0,
         " |MPSP|The Dualroute software is installed and running.|MP1|Found the device  Veltra Orrin RS2000 "
         "RAID "
         "Storage|MP2|Detected 4 LUNs.|TP"},
        // The multipath line comes before the cluster disk driver's warning.
        {"ORRINCLUS", 0, 0,
         " |MPSP|The Dualroute software is installed and running.|MW|This operation will not be performed "
         "with "
         "the MSC clusdisk driver running.|TW"},
        {"ORRINNOBOX", 0, 1248, " |MWSP|The Dualroute software is not active.|TF"},
        {"ORRIN", 7, ERROR_FILE_NOT_FOUND, " |TF|MW|Unknown Error : Unable to get Storage Information."},
    };
    for (const Case& c : cases) {
        const Reply reply = DetectStorageBox(c.computer, c.port);
        EXPECT_EQ(reply.status, c.status) << c.computer << " " << c.port;
        EXPECT_EQ(reply.record, U(c.record)) << c.computer << " " << c.port;
    }
}

} // namespace
