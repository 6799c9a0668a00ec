/*
 * Runs the shared drive test for either storage family. Run reserves room for the closing verdict
 * and stops with a warning while the cluster disk service runs. Otherwise it lists local candidate
 * drives, posts them through the relay, fetches the other node's records and compares every pair.
 * ReportSharedDrive reports each match and adds passing disks to the context's shared disk list.
 * The reserve/release test then runs: the node with key 1 serves it, and the other node drives it.
 * Close turns dropped items or an overfull list into kRecordIncomplete and writes the family's
 * pass or fail verdict.
 */
#include "agent/probes/storage/SharedDriveTest.h"

#include "agent/include/ResultRecordTokens.h"
#include "agent/probes/storage/AgentText.h"
#include "agent/probes/storage/CandidateDrives.h"
#include "agent/probes/storage/ReserveRelease.h"
#include "agent/probes/storage/ServiceCheck.h"
#include "agent/probes/storage/StorageStatus.h"
#include "resources/agent/StringIds.h"

#include <algorithm>
#include <vector>

namespace agent::probes {
namespace {

namespace orrin = resultrecord::testshareddrives::token;
namespace tessel = resultrecord::teststorage::token;

using coordination::DriveRecord;
using resultrecord::DriveLetter;
using resultrecord::ResultRecordWriter;

// The node with this key answers the reserve/release commands; any other key drives them against
// the shared disks.
constexpr LONG kPipeServerKey = 1;
constexpr int kNotNtfsMarkerChars = 8; // string 92 is loaded with this capacity
const std::u16string_view kNtfs = u"NTFS";

// The relay message of `drives`: their records back to back.
std::vector<BYTE> DriveMessage(const std::vector<DriveRecord>& drives) {
    std::vector<BYTE> message;
    for (const DriveRecord& drive : drives) {
        const coordination::DriveRecordBytes bytes = coordination::EncodeDriveRecord(drive);
        message.insert(message.end(), bytes.begin(), bytes.end());
    }
    return message;
}

// The other node's records: as many whole records as the message holds.
std::vector<DriveRecord> RecordsOf(const std::vector<BYTE>& message) {
    std::vector<DriveRecord> records;
    // A trailing partial record is dropped. For example, a message holding two and a half records'
    // worth of bytes decodes as two records.
    const std::size_t whole = message.size() - message.size() % coordination::kDriveRecordSize;
    coordination::DecodeDriveRecords(std::span<const BYTE>(message).first(whole), records);
    return records;
}

class SharedDriveTest {
public:
    SharedDriveTest(StorageFamily family, StorageContext& context, const SharedDriveReplies& replies)
        : m_orrin(family == StorageFamily::Orrin), m_family(family), m_context(context), m_replies(replies) {}

    DWORD Run(const WCHAR* otherNode);

private:
    // Reports the partition `local` (local index `index`) that the other node sees as `other`.
    void ReportSharedDrive(int index, const DriveRecord& local, const DriveRecord& other);
    DWORD Close(DWORD result);

    bool m_orrin;
    StorageFamily m_family;
    StorageContext& m_context;
    const SharedDriveReplies& m_replies;
    bool m_listFull = false;
};

DWORD SharedDriveTest::Run(const WCHAR* otherNode) {
    ResultRecordWriter& summary = m_replies.summary;
    // The closing verdict always finds its room ("|TTFTD|" is the longest).
    summary.KeepRoomForClosing(m_orrin ? orrin::kSummaryFail.size() : tessel::kSharedStorageFail.size());
    if (!m_orrin) {
        summary.Append(tessel::kSharedStorageTitle, AgentText(agent_strings::kVerifySharedStorage));
    }
    const coordination::RelayExchange exchange(*m_context.relay, m_context.nodeKey);
    if (ServiceRuns(kClusterDiskService)) {
        exchange.Post(coordination::kDriveTag, {}); // so that the other node need not wait
        summary.Append(m_orrin ? orrin::kWarning : tessel::kSharedStorageSkipped,
                       AgentText(agent_strings::kClusDiskRunning));
        summary.AppendClosing(m_orrin ? orrin::kSummaryWarn : tessel::kSharedStorageWarn);
        // The warning path also returns kRecordIncomplete if any summary item was dropped.
        return summary.Dropped() ? kRecordIncomplete : ERROR_SUCCESS;
    }
    std::vector<DriveRecord> local;
    bool moreThanFit = false;
    // The third output is kept in m_listFull, which makes Close report kRecordIncomplete in place
    // of success.
    const DWORD listed = ListCandidateDrives(m_family, local, moreThanFit);
    if (listed != ERROR_SUCCESS) {
        return listed;
    }
    m_listFull = moreThanFit;

    DWORD result = ERROR_SUCCESS;
    std::vector<DriveRecord> others;
    // Without another node nothing is exchanged, `others` stays empty, and the test closes with
    // kNoSharedDrive.
    if (otherNode != nullptr) {
        exchange.Post(coordination::kDriveTag, DriveMessage(local));
        std::vector<BYTE> message;
        if (exchange.Fetch(coordination::kDriveTag, coordination::kDriveCapacity, message)) {
            others = RecordsOf(message);
        } else {
            result = RPC_S_OUT_OF_RESOURCES;
        }
    }

    int matches = 0;
    // Every pair is compared, so a local drive that matches several of the other node's records is
    // counted and reported once for each.
    for (const DriveRecord& other : others) {
        for (std::size_t i = 0; i < local.size(); ++i) {
            if (coordination::SameSharedDrive(local[i], other)) {
                ++matches;
                ReportSharedDrive(static_cast<int>(i), local[i], other);
            }
        }
    }
    if (!m_orrin) {
        summary.AppendData(tessel::kSharedDriveCount, matches);
    }
    // Returns kNoSharedDrive (2), and Close writes the fail verdict for it.
    if (matches == 0) {
        summary.Append(m_orrin ? orrin::kNoSharedDrive : tessel::kNoSharedDrive,
                       AgentText(agent_strings::kNoSharedDrive));
        return Close(kNoSharedDrive);
    }
    // The reserve/release test runs only when the shared disk list has entries. A run in which
    // every match failed the NTFS check adds none, so the test is skipped.
    if (!m_context.sharedDisks.Empty()) {
        const DWORD tested = m_context.nodeKey == kPipeServerKey
                                 ? ServeReserveReleaseTest(m_family, m_replies.reserveRelease)
                                 : RunReserveReleaseTest(m_family, m_context.sharedDisks.Disks(), otherNode,
                                                         m_replies.reserveRelease);
        // The reserve/release result only replaces a result that is still success.
        if (result == ERROR_SUCCESS) {
            result = tested;
        }
    }
    return Close(result);
}

void SharedDriveTest::ReportSharedDrive(int index, const DriveRecord& local, const DriveRecord& other) {
    ResultRecordWriter& drives = m_replies.drives;
    drives.Append(m_orrin ? orrin::DriveTitle(index) : tessel::SharedDriveTitle(index),
                  AgentText(agent_strings::kDetectShareDrive), DriveLetter{local.driveLetter});
    // Drives with different letters pass whatever their file system is, and they are still added
    // to the shared list below.
    if (local.driveLetter != other.driveLetter) {
        drives.Append(m_orrin ? orrin::DriveOtherLetter(index) : tessel::SharedDriveOtherLetter(index),
                      AgentText(agent_strings::kDifferentDriveLetter), DriveLetter{other.driveLetter});
        drives.Append(m_orrin ? orrin::DrivePass(index) : tessel::SharedDrivePass(index));
    } else if (other.fileSystem != kNtfs) {
        if (m_orrin) {
            drives.Append(orrin::DriveNotNtfs(index), AgentText(agent_strings::kFileSystemTypeIs),
                          other.fileSystem, AgentText(agent_strings::kMustBeNtfs));
            drives.Append(orrin::DriveFail(index));
        } else {
            drives.Append(tessel::SharedDriveNotNtfs(index),
                          AgentText(agent_strings::kNotNtfsMarker, kNotNtfsMarkerChars), other.fileSystem);
            drives.Append(tessel::SharedDriveFail(index));
        }
        return; // a disk that is not NTFS is not tested further
    } else {
        drives.Append(m_orrin ? orrin::DrivePass(index) : tessel::SharedDrivePass(index));
    }
    // Add returns false when the list is full and the disk is not in it, which marks the run
    // incomplete. Once set, m_listFull stays true.
    m_listFull = !m_context.sharedDisks.Add(local) || m_listFull;
}

DWORD SharedDriveTest::Close(DWORD result) {
    // A test that lost drives or items for lack of room cannot pass.
    if (result == ERROR_SUCCESS && (m_listFull || m_replies.Dropped())) {
        result = kRecordIncomplete;
    }
    // Any result other than success, including kNoSharedDrive, writes the fail verdict.
    const bool failed = result != ERROR_SUCCESS;
    if (m_orrin) {
        m_replies.summary.AppendClosing(failed ? orrin::kSummaryFail : orrin::kSummaryPass);
    } else {
        m_replies.summary.AppendClosing(failed ? tessel::kSharedStorageFail : tessel::kSharedStoragePass);
    }
    return result;
}

} // namespace

DWORD RunSharedDriveTest(StorageFamily family, StorageContext& context, const WCHAR* otherNode,
                         const SharedDriveReplies& replies) {
    // The test object lasts only for this call, so m_listFull starts false each run; only the
    // shared disks kept in `context` outlive it.
    return SharedDriveTest(family, context, replies).Run(otherNode);
}

} // namespace agent::probes
