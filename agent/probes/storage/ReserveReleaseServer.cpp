// Node 1's side of the reserve/release test: the disk commands of the channel.
#include "agent/coordination/ChannelServer.h"
#include "agent/include/ResultRecordTokens.h"
#include "agent/probes/storage/AgentText.h"
#include "agent/probes/storage/DiskSteps.h"
#include "agent/probes/storage/ReserveRelease.h"
#include "agent/probes/storage/StorageStatus.h"
#include "resources/agent/StringIds.h"

namespace agent::probes {
namespace {

using coordination::ChannelCommands;
using coordination::CommandRecord;

// A reserve or release command with flag 1 expects the disk step to succeed; any other flag passes
// false.
constexpr BYTE kExpectSuccess = 1;
// Node 2 sends flag 1 for a disk that passed; any other flag is reported as failure and returns
// kDiskTestFailed (31).
constexpr BYTE kDiskPassed = 1;

// Node 1's line for a disk node 2 reports: its title and the verdict node 2 sent.
DWORD ReportDisk(StorageFamily family, const CommandRecord& request,
                 resultrecord::ResultRecordWriter& record) {
    const bool orrin = family == StorageFamily::Orrin;
    // An empty text gives letter 0, which is passed to DiskNumberOf unchanged.
    const WCHAR letter = request.text.empty() ? u'\0' : request.text[0];
    const bool passed = request.flag == kDiskPassed;
    // Only the title token depends on the family; the test name text and disk number are the same
    // for both.
    record.Append(orrin ? resultrecord::testshareddrives::token::kReserveReportTitle
                        : resultrecord::teststorage::token::kReserveReportTitle,
                  AgentText(agent_strings::kReserveReleaseTest), DiskNumberOf(letter));
    if (orrin) {
        record.Append(passed ? resultrecord::testshareddrives::token::kReserveReportPass
                             : resultrecord::testshareddrives::token::kReserveReportFail);
    } else {
        record.Append(passed ? resultrecord::teststorage::token::kReserveReportPass
                             : resultrecord::teststorage::token::kReserveReportFail);
    }
    // This becomes the report command's result in ServeChannel.
    return passed ? ERROR_SUCCESS : kDiskTestFailed;
}

} // namespace

// Registers one handler per channel command, then returns whatever ServeChannel returns. The
// handlers capture `family` by value.
DWORD ServeReserveReleaseTest(StorageFamily family, resultrecord::ResultRecordWriter& record) {
    ChannelCommands commands;
    commands.Add(coordination::kResetBus,
                 [family](const CommandRecord&, HANDLE disk) { return ResetBus(disk, family); });
    commands.Add(coordination::kResetDevice,
                 [family](const CommandRecord&, HANDLE disk) { return ResetDevice(disk, family); });
    commands.Add(coordination::kReserveDisk, [](const CommandRecord& request, HANDLE disk) {
        return ReserveDisk(disk, request.flag == kExpectSuccess);
    });
    commands.Add(coordination::kReleaseDisk, [](const CommandRecord& request, HANDLE disk) {
        return ReleaseDisk(disk, request.flag == kExpectSuccess);
    });
    // This handler ignores the disk handle and writes into the caller's `record`, which is
    // captured by reference. That is sound because ServeChannel returns before this function does.
    commands.Add(coordination::kReportDrive, [family, &record](const CommandRecord& request, HANDLE) {
        return ReportDisk(family, request, record);
    });
    return coordination::ServeChannel(commands);
}

} // namespace agent::probes
