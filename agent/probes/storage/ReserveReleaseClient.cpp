// Node 2's side of the reserve/release test: the script each shared disk runs on both nodes.
//
// Node 1 reserves the disk; node 2's reserve must then fail. Node 1 releases it; node 2's
// reserve must now succeed, and node 1's must fail. A disk that lets both nodes hold it, or
// keeps a released reservation, cannot carry a failover cluster.
#include "agent/coordination/ChannelClient.h"
#include "agent/include/ResultRecordTokens.h"
#include "agent/probes/storage/AgentText.h"
#include "agent/probes/storage/DiskSteps.h"
#include "agent/probes/storage/ReserveRelease.h"
#include "agent/probes/storage/StoragePort.h"
#include "agent/probes/storage/StorageStatus.h"
#include "platform/text/WideFormat.h"
#include "resources/agent/StringIds.h"

namespace agent::probes {
namespace {

using coordination::ChannelClient;
using coordination::CommandRecord;

constexpr int kNode1Reserves = 3;

// The tokens of the two families.
struct ReserveReleaseTokens {
    std::u16string_view diskCount;
    resultrecord::RecordToken (*diskTitle)(int);
    resultrecord::RecordToken (*diskPass)(int);
    resultrecord::RecordToken (*diskFail)(int);
    std::u16string_view unreachableTitle;
    std::u16string_view unreachableFail;
};

const ReserveReleaseTokens& TokensOf(StorageFamily family) {
    namespace orrin = resultrecord::testshareddrives::token;
    namespace tessel = resultrecord::teststorage::token;
    static const ReserveReleaseTokens kOrrin{orrin::kReserveDriveCount,  orrin::ReserveDriveTitle,
                                             orrin::ReserveDrivePass,    orrin::ReserveDriveFail,
                                             orrin::kReserveReportTitle, orrin::kReserveReportFail};
    static const ReserveReleaseTokens kTessel{tessel::kReserveDriveCount,  tessel::ReserveDriveTitle,
                                              tessel::ReserveDrivePass,    tessel::ReserveDriveFail,
                                              tessel::kReserveReportTitle, tessel::kReserveReportFail};
    return family == StorageFamily::Orrin ? kOrrin : kTessel;
}

// One command to node 1: true when it was answered and went as expected there.
bool OnNode1(ChannelClient& channel, CommandRecord command) {
    return channel.Transact(command) == ERROR_SUCCESS && command.status == kStepAsExpected;
}

CommandRecord Command(DWORD code, BYTE flag = 0, std::u16string text = {}) {
    return CommandRecord{std::move(text), code, flag, 0};
}

// The script of one disk, node 1 opening it by `devicePath`; stops at the first step that does
// not go as expected.
bool RunScript(ChannelClient& channel, HANDLE disk, const std::u16string& devicePath) {
    if (!OnNode1(channel, Command(coordination::kOpenDevice, 0, devicePath))) {
        return false;
    }
    for (int i = 0; i < kNode1Reserves; ++i) {
        if (!OnNode1(channel, Command(coordination::kReserveDisk, 1))) {
            return false;
        }
    }
    return ReserveDisk(disk, false) == kStepAsExpected &&
           OnNode1(channel, Command(coordination::kReleaseDisk, 1)) &&
           ReserveDisk(disk, true) == kStepAsExpected &&
           OnNode1(channel, Command(coordination::kReserveDisk, 0)) &&
           ReleaseDisk(disk, true) == kStepAsExpected &&
           OnNode1(channel, Command(coordination::kCloseDevice));
}

} // namespace

DWORD RunReserveReleaseTest(StorageFamily family, std::span<const coordination::DriveRecord> disks,
                            std::u16string_view node1, resultrecord::ResultRecordWriter& record) {
    const ReserveReleaseTokens& tokens = TokensOf(family);
    ChannelClient channel;
    const DWORD connected = channel.Connect(node1);
    if (connected != ERROR_SUCCESS) {
        record.Append(tokens.unreachableTitle, AgentText(agent_strings::kCannotReachOtherNode), node1);
        record.Append(tokens.unreachableFail);
        return connected;
    }
    bool anyFailed = false;
    DWORD lastReport = ERROR_SUCCESS;
    for (std::size_t k = 0; k < disks.size(); ++k) {
        const int index = static_cast<int>(k);
        const WCHAR letter = disks[k].driveLetter;
        const std::u16string diskNumber = DiskNumberOf(letter);
        if (k == 0) {
            record.Append(tokens.diskCount, static_cast<int>(disks.size()));
        }
        record.Append(tokens.diskTitle(index), AgentText(agent_strings::kReserveReleaseTest), diskNumber);
        ScopedFile disk = OpenDriveDevice(letter);
        bool passed = false;
        if (disk) {
            static_cast<void>(ResetBus(disk.Get(), family)); // a reset that fails shows in the script
            passed = RunScript(channel, disk.Get(), platform::FormatString(u"\\\\.\\%c:", letter));
            if (!passed) {
                static_cast<void>(ResetBus(disk.Get(), family)); // frees what the script left reserved
            }
        }
        record.Append(passed ? tokens.diskPass(index) : tokens.diskFail(index));
        anyFailed = anyFailed || !passed;
        CommandRecord report = Command(coordination::kReportDrive, passed ? 1 : 0, std::u16string(1, letter));
        lastReport = channel.Transact(report);
    }
    channel.Close();
    if (lastReport != ERROR_SUCCESS) {
        return lastReport;
    }
    return anyFailed ? kDiskTestFailed : ERROR_SUCCESS;
}

} // namespace agent::probes
