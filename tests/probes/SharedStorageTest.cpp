// The shared drive and reserve/release tests as a two-node run makes them: agents deployed on
// NODE1 (node key 1) and NODE2 (key 2) of a lab with a storage fabric, called at the same time
// as the console's node workers call them, with the console's mailbox serving their callbacks.
// Each scenario writes the computers' profiles and the fabric, deploys fresh agents (which read
// them), and compares both records token for token with the records written out here.
#include "agent/coordination/DriveRecord.h"
#include "agent/include/NodeAgentBufferSizes.h"
#include "agent/include/NodeAgentClient.h"
#include "console/deploy/AgentDeployment.h"
#include "console/run/RelayMailbox.h"
#include "platform/clock/Clock.h"
#include "platform/lab/LabEnvironment.h"
#include "platform/text/Utf16.h"
#include "platform/win32/WinError.h"
#include "tests/agent/AgentBinding.h"
#include "tests/lab/support/WorkstationLab.h"
#include "tests/probes/StorageProfiles.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace storagetest;

constexpr const char* kTimeScale = "0.02";
constexpr LONG kTessel = 0;
constexpr LONG kOrrin = 1;

const std::string kAdapter = "[[adapter]]\nname = \"El90x1\"\nsegment = \"public\"\n";
// The Orrin kit's adapter and port.
const std::string kEmulex = R"(
[[pci]]
bus = 0
device = 0
vendor = 0x8086
device_id = 0x7190
class = 6
slot = "embedded"
[[pci]]
bus = 0
device = 9
vendor = 0x10DF
device_id = 0xF800
class = 0x0C
slot = 4
[[storage_port]]
kind = "scsi"
miniport = "lp6000"
)";

// What procedure 9's record holds before its shared-storage test on a computer with kFibreArrayPort.
const std::string kAdapterTest =
    "TTD|Detect: Veltra FC-2100 Fibre Channel Host Adapter|MSP|Veltra FC-2100 Fibre Channel Host Adapter  "
    "located in slot number(s): 3|||TTADRV|Check driver.|MAPDRV|Detected driver version  2.4|TAPDRV||TTASTO|"
    "Detect Veltra external storage device.|TFRM0|2.10||MAPSTO|Found the device  Veltra Dornhelm FA200 Fibre "
    "Array|TAPSTO|TTP|";
const std::string kTitle = "||TTTD|Verify shared storage.";
const std::string kReserveTitle = "Perform SCSI Reserve/Release test on Physical Drive  ";

std::u16string U(const std::string& text) {
    return platform::ToUtf16(text);
}

struct Answer {
    RPC_STATUS status = 0;
    std::u16string record; // procedure 12: summary, drives and reserve/release texts joined by " # "
};

void PrintTo(const Answer& answer, std::ostream* out) {
    *out << answer.status << " \"" << platform::ToUtf8(answer.record) << "\"";
}

bool operator==(const Answer& a, const Answer& b) {
    return a.status == b.status && a.record == b.record;
}

class SharedStorage : public labtest::WorkstationLab {
protected:
    SharedStorage() : m_scale(platform::lab::kTimeScaleVariable, kTimeScale) {
        // The agents take their time scale from their computer's ntnode.
        m_nodes.Stop("NODE1");
        platform::SetTimeScale(std::stod(kTimeScale));
        m_nodes.Start("NODE1");
        m_nodes.Start("NODE2");
        nodeagent::SetCallbackRoutines(&m_mailbox);
    }
    ~SharedStorage() override {
        nodeagent::SetCallbackRoutines(nullptr);
        deploy::RemoveAgent(u"NODE1");
        deploy::RemoveAgent(u"NODE2");
    }

    // Writes the lab's storage and deploys fresh agents on both computers.
    void Prepare(const std::string& node1, const std::string& node2, const std::vector<FabricDisk>& disks) {
        m_lab.Write("NODE1/machine.toml", kAdapter + node1);
        m_lab.Write("NODE2/machine.toml", kAdapter + node2);
        m_lab.Write("fabric/disks.toml", FabricText(disks));
        m_mailbox.ClearRelayMailbox();
        for (const auto& [node, key] : {std::pair{u"NODE1", u"1"}, std::pair{u"NODE2", u"2"}}) {
            deploy::RemoveAgent(node);
            LPCWSTR arguments[] = {key};
            ASSERT_EQ(deploy::InstallAgent(node, 1, arguments), static_cast<DWORD>(ERROR_SUCCESS));
        }
    }

    static Answer TestStorage(const WCHAR* node, const WCHAR* otherNode, LONG configuration) {
        agenttest::AgentBinding agent(std::u16string(u"ncacn_np:") + node);
        std::vector<WCHAR> record(nodeagent::kStorageRecordChars, 0);
        record[0] = u' '; // the console's blank: an out buffer reaches the agent zero-filled
        Answer answer;
        answer.status = nodeagent::TestStorage(agent.Handle(), otherNode, configuration, record.data(),
                                               nodeagent::kStorageRecordChars);
        answer.record = record.data();
        return answer;
    }

    static Answer TestSharedDrives(const WCHAR* node, const WCHAR* otherNode) {
        agenttest::AgentBinding agent(std::u16string(u"ncacn_np:") + node);
        std::vector<WCHAR> summary(nodeagent::kSharedDrivesSummaryChars, 0);
        std::vector<WCHAR> drives(nodeagent::kSharedDrivesChars, 0);
        std::vector<WCHAR> reserveRelease(nodeagent::kReserveReleaseChars, 0);
        summary[0] = drives[0] = reserveRelease[0] = u' '; // as the console's, which do not travel
        Answer answer;
        answer.status = nodeagent::TestSharedDrives(
            agent.Handle(), otherNode, summary.data(), nodeagent::kSharedDrivesSummaryChars, drives.data(),
            nodeagent::kSharedDrivesChars, reserveRelease.data(), nodeagent::kReserveReleaseChars);
        answer.record =
            std::u16string(summary.data()) + u" # " + drives.data() + u" # " + reserveRelease.data();
        return answer;
    }

    // Procedure 9 (`configuration` 0) or 12 on both nodes at once.
    std::pair<Answer, Answer> RunBoth(LONG configuration) {
        auto call = [configuration](const WCHAR* node, const WCHAR* other) {
            return configuration == kOrrin ? TestSharedDrives(node, other)
                                           : TestStorage(node, other, configuration);
        };
        auto node1 = std::async(std::launch::async, call, u"NODE1", u"NODE2");
        auto node2 = std::async(std::launch::async, call, u"NODE2", u"NODE1");
        return {node1.get(), node2.get()};
    }

    labtest::ScopedVariable m_scale;
    console::run::RelayMailbox m_mailbox;
};

TEST_F(SharedStorage, TwoNodesTestTheDisksTheyShare) {
    struct Case {
        const char* title;
        std::string node1;
        std::string node2;
        std::vector<FabricDisk> disks;
        Answer node1Answer;
        Answer node2Answer;
    };
    const Case cases[] = {
        // Both disks hold reservations as a cluster needs: each passes on both nodes.
        {"reservations honoured",
         kFibreArrayPort + DrivesOn({{'E', "d1"}, {'F', "d2"}}),
         kFibreArrayPort + DrivesOn({{'E', "d1"}, {'F', "d2"}}),
         {{"d1"}, {"d2"}},
         {0, U(kAdapterTest + kTitle +
               "||TTASD0|On Node 2, detect share drive  E:|TAPSD0|||TTASD1|On Node 2, detect share drive  "
               "F:|TAPSD1||NSDRV|2|||TTARRT|" +
               kReserveTitle + "1|TAPRRT||TTARRT|" + kReserveTitle + "2|TAPRRT|TTPTD|")},
         {0, U(kAdapterTest + kTitle +
               "||TTASD0|On Node 2, detect share drive  E:|TAPSD0|||TTASD1|On Node 2, detect share drive  "
               "F:|TAPSD1||NSDRV|2|||NDRV|2|*|TTARRT0|" +
               kReserveTitle + "1||TAPRRT0||*|TTARRT1|" + kReserveTitle + "2||TAPRRT1||TTPTD|")}},
        // Node 2 can reserve the disk node 1 holds: the script fails at its third step, and both
        // nodes end the test failed.
        {"reservations ignored",
         kFibreArrayPort + DrivesOn({{'E', "d1"}}),
         kFibreArrayPort + DrivesOn({{'E', "d1"}}),
         {{"d1", "NTFS", true}},
         {31,
          U(kAdapterTest + kTitle + "||TTASD0|On Node 2, detect share drive  E:|TAPSD0||NSDRV|1|||TTARRT|" +
            kReserveTitle + "1|TAFRRT|TTFTD|")},
         {31, U(kAdapterTest + kTitle +
                "||TTASD0|On Node 2, detect share drive  E:|TAPSD0||NSDRV|1|||NDRV|1|*|TTARRT0|" +
                kReserveTitle + "1||TAFRRT0||TTFTD|")}},
        // d1 is E: on node 1 and G: on node 2: reported with the other letter and passed as a
        // shared drive; node 1 is then asked to open node 2's letter, which it does not have, so
        // its reserve/release test fails. d2 is FAT: failed and not tested further.
        {"another letter and a FAT partition",
         kFibreArrayPort + DrivesOn({{'E', "d1"}, {'F', "d2"}}),
         kFibreArrayPort + DrivesOn({{'F', "d2"}, {'G', "d1"}}),
         {{"d1"}, {"d2", "FAT"}},
         {31, U(kAdapterTest + kTitle +
                "||TTASD1|On Node 2, detect share drive  F:|MAFSD1|ERROR1\\FAT|TAFSD1|||TTASD0|On Node 2, "
                "detect share drive  E:|MAPSD0|On Node 1, Detected different shared drive letter :G:|TAPSD0|"
                "|NSDRV|2|||TTARRT|" +
                kReserveTitle + "|TAFRRT|TTFTD|")},
         {31,
          U(kAdapterTest + kTitle +
            "||TTASD1|On Node 2, detect share drive  G:|MAPSD1|On Node 1, Detected different shared drive "
            "letter :E:|TAPSD1|||TTASD0|On Node 2, detect share drive  F:|MAFSD0|ERROR1\\FAT|TAFSD0|"
            "|NSDRV|2|||NDRV|1|*|TTARRT0|" +
            kReserveTitle + "2||TAFRRT0||TTFTD|")}},
        // No drive of one node lies on the other's disks.
        {"nothing shared",
         kFibreArrayPort + DrivesOn({{'E', "d1"}}),
         kFibreArrayPort + DrivesOn({{'E', "d2"}}),
         {{"d1"}, {"d2"}},
         {2, U(kAdapterTest + kTitle + "|NSDRV|0||MSFTD|No shared drive found.|TTFTD|")},
         {2, U(kAdapterTest + kTitle + "|NSDRV|0||MSFTD|No shared drive found.|TTFTD|")}},
    };
    for (const Case& c : cases) {
        Prepare(c.node1, c.node2, c.disks);
        const auto [node1, node2] = RunBoth(kTessel);
        EXPECT_EQ(node1, c.node1Answer) << c.title;
        EXPECT_EQ(node2, c.node2Answer) << c.title;
    }
}

TEST_F(SharedStorage, Node2ThatCannotReachNode1SaysSoAndFails) {
    Prepare("", kFibreArrayPort + DrivesOn({{'E', "d1"}}), {{"d1"}});
    // Node 1's drive list arrives (E: on d1, as node 1's agent would describe it), but node 1
    // never serves the channel.
    agent::coordination::DriveRecord node1Drive;
    node1Drive.driveLetter = u'E';
    node1Drive.diskSignature = DiskSignature(1);
    node1Drive.fileSystem = u"NTFS";
    node1Drive.startingOffset = 32256;
    node1Drive.partitionLength = 1073709056;
    const agent::coordination::DriveRecordBytes message = agent::coordination::EncodeDriveRecord(node1Drive);
    ASSERT_EQ(m_mailbox.PostRelayMessage(1, 0x20000, message.data(), static_cast<LONG>(message.size())),
              RPC_S_OK);
    const Answer node2 = TestStorage(u"NODE2", u"NODE1", kTessel);
    EXPECT_EQ(
        node2,
        (Answer{
            ERROR_FILE_NOT_FOUND,
            U(kAdapterTest + kTitle +
              "||TTASD0|On Node 2, detect share drive  E:|TAPSD0||NSDRV|1|||TTARRT|Unable to perform SCSI "
              "the Reserve/Release test. Cannot communicate with the other node  NODE1|TAFRRT|TTFTD|")}));
}

// The items of `items` that a reply of `capacity` characters holds with its NUL: whole items from
// the first, up to the first that does not fit.
std::string WhatFits(const std::vector<std::string>& items, std::size_t capacity) {
    std::string text;
    for (const std::string& item : items) {
        if (text.size() + item.size() + 1 > capacity) {
            break;
        }
        text += item;
    }
    return text;
}

TEST_F(SharedStorage, OrrinReportsInThreeRepliesAndFailsWhatItCannotHoldWhole) {
    // Two disks honour their reservations.
    Prepare(kEmulex + DrivesOn({{'E', "d1"}, {'F', "d2"}}), kEmulex + DrivesOn({{'E', "d1"}, {'F', "d2"}}),
            {{"d1"}, {"d2"}});
    const std::string drives = "|**|TESTASD0|On Node 2, detect share drive  E:|TP0||**|TESTASD1|On Node 2, "
                               "detect share drive  F:|TP1|";
    auto [node1, node2] = RunBoth(kOrrin);
    EXPECT_EQ(node1, (Answer{0, U("|TP| # " + drives + " # ||TESTARRT|" + kReserveTitle + "1|TP||TESTARRT|" +
                                  kReserveTitle + "2|TP")}));
    EXPECT_EQ(node2, (Answer{0, U("|TP| # " + drives + " # |**|NUMSHRDRV|2|**|TESTARRT0|" + kReserveTitle +
                                  "1||TP0||**|TESTARRT1|" + kReserveTitle + "2||TP1|")}));

    // 24 shared disks, A: to Y: without C: and its local disk: every disk passes, but neither
    // node's reserve/release text holds all of them, so both fail the test.
    const std::string letters = "ABDEFGHIJKLMNOPQRSTUVWXY";
    std::vector<std::pair<char, std::string>> drivesOnDisks;
    std::vector<FabricDisk> disks;
    std::vector<std::string> driveItems, node1Items, node2Items;
    node2Items.push_back("|**|NUMSHRDRV|24");
    for (std::size_t k = 0; k < letters.size(); ++k) {
        const std::string disk = "d" + std::to_string(k + 1);
        const std::string n = std::to_string(k);
        drivesOnDisks.emplace_back(letters[k], disk);
        disks.push_back({disk});
        driveItems.push_back("|**|TESTASD" + n + "|On Node 2, detect share drive  " + letters[k] + ":");
        driveItems.push_back("|TP" + n + "|");
        node1Items.push_back("||TESTARRT|" + kReserveTitle + std::to_string(k + 1));
        node1Items.push_back("|TP");
        node2Items.push_back("|**|TESTARRT" + n + "|" + kReserveTitle + std::to_string(k + 1));
        node2Items.push_back("||TP" + n + "|");
    }
    Prepare(kEmulex + DrivesOn(drivesOnDisks), kEmulex + DrivesOn(drivesOnDisks), disks);
    std::tie(node1, node2) = RunBoth(kOrrin);
    const std::string drivesText = WhatFits(driveItems, nodeagent::kSharedDrivesChars);
    EXPECT_NE(drivesText.find("|TP23|"), std::string::npos); // the drives text holds every disk
    EXPECT_EQ(node1,
              (Answer{ERROR_INSUFFICIENT_BUFFER, U("|TF| # " + drivesText + " # " +
                                                   WhatFits(node1Items, nodeagent::kReserveReleaseChars))}));
    EXPECT_EQ(node2,
              (Answer{ERROR_INSUFFICIENT_BUFFER, U("|TF| # " + drivesText + " # " +
                                                   WhatFits(node2Items, nodeagent::kReserveReleaseChars))}));
}

} // namespace
