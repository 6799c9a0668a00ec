/*
 * Builds a node's Orrin storage report from up to four agent procedures: controller slots, driver
 * revision, storage box detection and, in a two-node run, the shared-drive test. Each answer is
 * wrapped in a RecordText sized to its capacity and read by token keys into groups of
 * word-and-text line pairs. OrrinStorageLines then puts one overall PASS or FAIL and the Storage
 * tests title in front. After them come the slot lines, then each group holding at least a full
 * pair, plus the multipath group whatever its size.
 */
#include "agent/include/ResultRecordTokens.h"
#include "console/interpret/RecordText.h"
#include "console/interpret/StorageInterpretation.h"
#include "console/text/ConsoleText.h"
#include "resources/console/StringIds.h"

namespace console::interpret {
namespace {

namespace ids = console_strings;
using Lines = std::vector<std::u16string>;

std::u16string S(UINT id) {
    return ConsoleText(id);
}

// Lines normally go in as pairs, the word and then its text. Only the no-controller case builds
// one-line groups.
void Add(Lines& lines, UINT wordId, std::u16string text) {
    lines.push_back(S(wordId));
    lines.push_back(std::move(text));
}

// "PASS" and the slot of controller n, or "FAIL" and why it has none.
void SlotPair(Lines& lines, RecordText& slots, int n) {
    namespace keys = resultrecord::getcontrollerslots::key;
    if (slots.Has(keys::SlotPass(n))) {
        Add(lines, ids::kPass, slots.Value(keys::SlotPass(n)));
    } else {
        Add(lines, ids::kFail, slots.Value(keys::SlotFail(n)));
    }
}

Lines DriverLines(RPC_STATUS status, const std::u16string& text) {
    namespace keys = resultrecord::getdriverrevision::key;
    RecordText driver(text, kDriverRevisionCapacity);
    Lines lines;
    // The revision passes only when the call succeeded and the record holds the pass key.
    if (status == 0 && driver.Has(keys::kRevisionPass)) {
        Add(lines, ids::kGroupPass, S(ids::kCheckDriver));
        Add(lines, ids::kMessagePass, driver.Value(keys::kRevisionPass));
    } else {
        Add(lines, ids::kGroupFail, S(ids::kCheckDriver));
        Add(lines, ids::kMessageFail, S(ids::kNoDriverInformation));
    }
    return lines;
}

// The multipath software and the storage box; sets `clusdisk` when the cluster disk driver runs.
void BoxLines(RPC_STATUS status, const std::u16string& text, Lines& multipath, Lines& box, bool& clusdisk) {
    namespace keys = resultrecord::detectstoragebox::key;
    // A failed call leaves multipath empty and clusdisk unchanged.
    if (status != 0) {
        Add(box, ids::kGroupFail, S(ids::kStorageBoxUndetected));
        return;
    }
    RecordText record(text, kStorageBoxCapacity);
    if (record.Has(keys::kMultipathPass)) {
        Add(multipath, ids::kPass, S(ids::kDualrouteAgent));
        Add(multipath, ids::kMessagePass, record.Value(keys::kMultipathPass));
    } else {
        // Missing multipath software only warns and never fails the report.
        Add(multipath, ids::kWarn, S(ids::kDualrouteAgent));
        Add(multipath, ids::kMessageFail, S(ids::kDualrouteInactive));
    }
    // The warning key is checked before the pass key and wins over it. It is the only path that
    // sets clusdisk.
    if (record.Has(keys::kWarn)) {
        Add(box, ids::kGroupWarn, S(ids::kDetectStorageDevice));
        Add(box, ids::kMessageWarn, record.Value(keys::kWarning));
        clusdisk = true;
    } else if (record.Has(keys::kPass)) {
        // A pass record without the box-found key adds nothing, leaving box empty, which the
        // overall verdict counts as a failure.
        if (record.Has(keys::kBoxFound)) {
            Add(box, ids::kGroupPass, S(ids::kDetectStorageDevice));
            Add(box, ids::kMessagePass, record.Value(keys::kBoxFound));
            if (record.Has(keys::kLunCount)) {
                Add(box, ids::kMessagePass, record.Value(keys::kLunCount));
            }
        }
    } else {
        Add(box, ids::kGroupFail, S(ids::kStorageBoxUndetected));
    }
}

Lines SharedLines(const std::u16string& summaryText, const std::u16string& drivesText,
                  const std::u16string& reserveText) {
    namespace keys = resultrecord::testshareddrives::key;
    RecordText summary(summaryText, kSharedSummaryCapacity);
    RecordText drives(drivesText, kSharedDrivesCapacity);
    RecordText reserve(reserveText, kReserveReleaseCapacity);
    // The reserve record's drive count, capped at kMaxDrives, bounds both drive loops.
    const int count = reserve.Count(keys::kReserveDriveCount, kMaxDrives);
    Lines lines;
    if (summary.Has(keys::kSummaryPass)) {
        // The summary passes, but turns to FAIL when there is exactly one drive and the
        // no-shared-drive key is present.
        const bool noDrive = count == 1 && summary.Has(keys::kNoSharedDrive);
        Add(lines, noDrive ? ids::kFail : ids::kPass, S(ids::kVerifySharedStorage));
    } else if (summary.Has(keys::kSummaryFail)) {
        Add(lines, ids::kFail, S(ids::kVerifySharedStorage));
        if (summary.Has(keys::kNoSharedDrive)) {
            Add(lines, ids::kMessageFail, summary.Value(keys::kNoSharedDrive));
        }
    }
    for (int n = 0; n < count; ++n) {
        if (drives.Has(keys::DriveFail(n))) {
            Add(lines, ids::kGroupFail, drives.Value(keys::DriveTitle(n)));
            if (drives.Has(keys::DriveNotNtfs(n))) {
                Add(lines, ids::kMessageFail, drives.Value(keys::DriveNotNtfs(n)));
            }
        } else if (drives.Has(keys::DrivePass(n))) {
            Add(lines, ids::kGroupPass, drives.Value(keys::DriveTitle(n)));
        }
    }
    // Reserve results are read only when the record marks its drive count as present.
    if (reserve.Has(keys::kReserveDriveCountPresent)) {
        for (int n = 0; n < count; ++n) {
            if (reserve.Has(keys::ReserveDriveFail(n))) {
                Add(lines, ids::kGroupFail, reserve.Value(keys::ReserveDriveTitle(n)));
            } else if (reserve.Has(keys::ReserveDriveTitle(n))) {
                Add(lines, ids::kGroupPass, reserve.Value(keys::ReserveDriveTitle(n)));
            }
        }
    }
    // Runs only after every drive pair is in the list.
    FailSharedTestOnAFailedDrive(lines);
    return lines;
}

bool StartsWith(const Lines& lines, UINT wordId) {
    return !lines.empty() && lines.front() == S(wordId);
}

} // namespace

std::vector<std::u16string> OrrinStorageLines(OrrinProcedures& agent, bool twoNodes, int nodeNumber) {
    LONG controllers = 0;
    std::u16string slotText;
    (void)agent.GetControllerSlots(controllers, slotText);
    RecordText slotRecord(slotText, kControllerSlotsCapacity);
    Lines slots;
    Lines driver;
    Lines multipath;
    Lines box;
    Lines shared;
    bool clusdisk = false;
    // With a count of zero or less, the slot line uses controller 1's failure reason when the
    // record has one. Driver, box and shared become one-line group FAIL groups. The verdict sees
    // those as failed, and the assembly leaves them out because they are shorter than two lines.
    if (controllers <= 0) {
        namespace keys = resultrecord::getcontrollerslots::key;
        Add(slots, ids::kFail,
            slotRecord.Has(keys::SlotFail(1)) ? slotRecord.Value(keys::SlotFail(1))
                                              : S(ids::kNoEmulexAdapters));
        driver = box = shared = {S(ids::kGroupFail)};
    } else {
        SlotPair(slots, slotRecord, 1);
        // A count above two still reports only slots 1 and 2.
        if (controllers >= 2) {
            SlotPair(slots, slotRecord, 2);
        }
        LONG firstPort = 0;
        std::u16string driverText;
        const RPC_STATUS driverStatus = agent.GetDriverRevision(controllers, firstPort, driverText);
        driver = DriverLines(driverStatus, driverText);
        std::u16string boxText;
        const RPC_STATUS boxStatus = agent.DetectStorageBox(firstPort, boxText);
        BoxLines(boxStatus, boxText, multipath, box, clusdisk);
        // A storage box warning (clusdisk) skips the shared-drive test.
        if (twoNodes && !clusdisk) {
            std::u16string summary;
            std::u16string drives;
            std::u16string reserve;
            // Both agents take part in the shared-drive test; node 2 reports it.
            if (agent.TestSharedDrives(summary, drives, reserve) == 0 && nodeNumber == 2) {
                shared = SharedLines(summary, drives, reserve);
            }
        }
    }
    // The multipath group never affects the verdict. For node 2, an empty shared group fails
    // unless clusdisk is set, and so does one starting with FAIL. Node 1's verdict ignores shared.
    const bool failed =
        slots.empty() || StartsWith(slots, ids::kFail) || driver.empty() ||
        StartsWith(driver, ids::kGroupFail) || box.empty() || StartsWith(box, ids::kGroupFail) ||
        (nodeNumber == 2 && ((shared.empty() && !clusdisk) || StartsWith(shared, ids::kFail)));
    Lines lines{S(failed ? ids::kFail : ids::kPass), S(ids::kStorageTests)};
    lines.insert(lines.end(), slots.begin(), slots.end());
    for (const Lines* optional : {&driver, &multipath, &box, &shared}) {
        // Multipath is always inserted, even when empty. The other groups need at least two lines,
        // which drops the one-line FAIL groups.
        if (optional->size() >= 2 || optional == &multipath) {
            lines.insert(lines.end(), optional->begin(), optional->end());
        }
    }
    return lines;
}

} // namespace console::interpret
