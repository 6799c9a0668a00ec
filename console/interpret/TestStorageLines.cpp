#include "agent/include/ResultRecordTokens.h"
#include "console/interpret/RecordText.h"
#include "console/interpret/StorageInterpretation.h"
#include "console/text/ConsoleText.h"
#include "resources/console/StringIds.h"

namespace console::interpret {
namespace {

namespace ids = console_strings;
namespace keys = resultrecord::teststorage::key;
using Lines = std::vector<std::u16string>;

std::u16string S(UINT id) {
    return ConsoleText(id);
}

constexpr LONG kMarden = 2;
constexpr std::size_t kAdapterStatusLine = 2;

class TestStorageReader {
public:
    // The record is read within kTestStorageCapacity characters, and configuration 2 turns on the
    // Marden-only lines.
    TestStorageReader(const std::u16string& record, LONG configuration)
        : m_record(record, kTestStorageCapacity), m_marden(configuration == kMarden) {}

    // False when the record holds no adapter test: nothing else of it is read then.
    bool AdapterTest(Lines& lines) {
        // Neither a pass key nor a fail key means the record holds no adapter test result.
        const bool failed = m_record.Has(keys::kAdapterTestFail);
        if (!failed && !m_record.Has(keys::kAdapterTestPass)) {
            return false;
        }
        // The slot line the record holds: a controller not found or a slot that could not be read
        // fails the test; a slot that was found is shown even when the driver stage failed it.
        const bool slotFailed = m_record.Has(keys::kAdapterSlotFail);
        Add(lines, failed || slotFailed ? ids::kFail : ids::kPass, m_record.Value(keys::kAdapterTestTitle));
        // The slot fail message appears when the slot failed, or when the test failed with no slot
        // found; a found slot is shown as passing even under a failed test.
        if (slotFailed || (failed && !m_record.Has(keys::kAdapterSlotPass))) {
            Add(lines, ids::kMessageFail, m_record.Value(keys::kAdapterSlotFail));
        } else {
            Add(lines, ids::kMessagePass, m_record.Value(keys::kAdapterSlotPass));
        }
        // A failed adapter test stops here, before the Marden second-slot line.
        if (failed) {
            return true;
        }
        if (m_marden) {
            if (m_record.Has(keys::kSecondAdapterSlotPass)) {
                Add(lines, ids::kMessagePass, m_record.Value(keys::kSecondAdapterSlotPass));
            } else {
                Add(lines, ids::kMessageFail, S(ids::kSecondHostControllerRequired));
            }
        }
        return true;
    }

    void DriverCheck(Lines& lines) {
        if (!m_record.Has(keys::kDriverCheckRan)) {
            return;
        }
        // The failure heading takes its text from the driver-check-ran value, while the pass
        // heading uses the title key.
        if (m_record.Has(keys::kDriverCheckFail)) {
            Add(lines, ids::kGroupFail, m_record.Value(keys::kDriverCheckRan));
            Add(lines, ids::kMessageFail, m_record.Value(keys::kDriverMissingFail));
            Add(lines, ids::kMessageFail, m_record.Value(keys::kDriverMissingFail2));
            FailAdapter(lines);
            return;
        }
        Add(lines, ids::kGroupPass, m_record.Value(keys::kDriverCheckTitle));
        Add(lines, ids::kMessagePass, m_record.Value(keys::kDriverVersionPass));
        // On Marden a missing version pass also fails the adapter, and the version message above
        // has already been added regardless.
        if (m_marden) {
            if (m_record.Has(keys::kDriverVersionPass)) {
                Add(lines, ids::kMessagePass, S(ids::kMardenDriversCorrect));
            } else {
                Add(lines, ids::kMessageFail, S(ids::kMardenDriversWrong));
                FailAdapter(lines);
            }
        }
    }

    // Runs only for Marden; a missing redundancy service fails the adapter.
    void RedundancyService(Lines& lines) {
        if (m_record.Has(keys::kRedundancyServicePass)) {
            Add(lines, ids::kGroupPass, S(ids::kRedundancyServiceTitle));
            Add(lines, ids::kMessagePass, S(ids::kRedundancyServiceRunning));
        } else {
            Add(lines, ids::kGroupFail, S(ids::kRedundancyServiceTitle));
            Add(lines, ids::kMessageFail, S(ids::kRedundancyServiceMissing));
            FailAdapter(lines);
        }
    }

    void Firmware(Lines& lines) {
        // A skipped storage box stage sets m_clusdisk and replaces every firmware finding with one
        // warning; TestStorageLines then leaves out the shared lines.
        if (m_record.Has(keys::kStorageBoxWarn)) {
            m_clusdisk = true;
            Add(lines, ids::kGroupWarn, S(ids::kFirmwareWhileClusdisk));
            return;
        }
        const std::u16string first = m_record.Value(keys::FirmwareRevision(0));
        const std::u16string second = m_record.Value(keys::FirmwareRevision(1));
        const bool hasFirst = m_record.Has(keys::FirmwareRevisionPresent(0));
        const bool hasSecond = m_record.Has(keys::FirmwareRevisionPresent(1));
        // Both controllers must report the same revision, and that revision must not fall below
        // the minimum.
        if (hasFirst && hasSecond) {
            if (first != second) {
                Add(lines, ids::kGroupFail, S(ids::kCheckStorageFirmware));
                Add(lines, ids::kMessageFail,
                    S(ids::kDifferentFirmware) + first + S(ids::kFirmwareAnd) + second);
                FailAdapter(lines);
            } else if (Revision(first) < S(ids::kMinimumFirmware)) {
                Add(lines, ids::kGroupFail, S(ids::kCheckStorageFirmware));
                Add(lines, ids::kMessageFail,
                    S(ids::kDetectedFirmwareVersion) + first + S(ids::kPeriodBlank) + S(ids::kWrongFirmware));
                FailAdapter(lines);
            } else {
                Add(lines, ids::kGroupPass, S(ids::kCheckStorageFirmware));
                Add(lines, ids::kMessagePass, S(ids::kDetectedFirmware) + first);
            }
        } else if (hasFirst) {
            // Under a heading of its own, like every other firmware finding: without one the
            // tree would hang it under the redundancy service's heading before it.
            Add(lines, ids::kGroupFail, S(ids::kCheckStorageFirmware));
            Add(lines, ids::kMessageFail, S(ids::kOneStorageController));
            Add(lines, ids::kMessagePass, S(ids::kDetectedFirmware) + first);
            FailAdapter(lines);
        } else {
            Add(lines, ids::kGroupFail, S(ids::kCheckStorageFirmware));
            Add(lines, ids::kMessageFail, S(ids::kNoFirmwareVersions));
            FailAdapter(lines);
        }
    }

    void StorageBox(Lines& lines) {
        // Without a title key the stage did not run, and nothing is added.
        if (!m_record.Has(keys::kStorageBoxTitle)) {
            return;
        }
        if (m_record.Has(keys::kStorageBoxWarn)) {
            Add(lines, ids::kGroupWarn, m_record.Value(keys::kStorageBoxTitle));
            Add(lines, ids::kMessageWarn, m_record.Value(keys::kStorageBoxSkipped));
        } else if (m_record.Has(keys::kStorageBoxPass)) {
            Add(lines, ids::kGroupPass, m_record.Value(keys::kStorageBoxTitle));
            Add(lines, ids::kMessagePass, m_record.Value(keys::kStorageBoxFound));
        } else {
            // A failing box stage adds only its heading and does not call FailAdapter, but
            // AnyCheckFailed still finds its AFAIL afterwards.
            Add(lines, ids::kGroupFail, m_record.Value(keys::kStorageBoxTitle));
        }
    }

    Lines Shared() {
        Lines shared;
        // The announced drive count is read with kMaxDrives (26) as its bound.
        const int drives = m_record.Count(keys::kSharedDriveCount, kMaxDrives);
        if (m_record.Has(keys::kSharedStoragePass)) {
            // A passing shared test with exactly one drive announced and a no-shared-drive key is
            // shown as FAIL.
            const bool noDrive = drives == 1 && m_record.Has(keys::kNoSharedDrive);
            Add(shared, noDrive ? ids::kFail : ids::kPass, m_record.Value(keys::kSharedStorageTitle));
            if (m_record.Has(keys::kSharedStoragePassMessage)) {
                Add(shared, ids::kMessagePass, m_record.Value(keys::kSharedStoragePassMessage));
            }
        } else if (m_record.Has(keys::kSharedStorageFail)) {
            Add(shared, ids::kFail, m_record.Value(keys::kSharedStorageTitle));
            if (m_record.Has(keys::kNoSharedDrive)) {
                Add(shared, ids::kMessageFail, m_record.Value(keys::kNoSharedDrive));
            }
        }
        // A drive is shown only when it has a pass or a fail key; a failed drive may add the
        // not-NTFS message.
        for (int n = 0; n < drives; ++n) {
            if (m_record.Has(keys::SharedDriveFail(n))) {
                Add(shared, ids::kGroupFail, m_record.Value(keys::SharedDriveTitle(n)));
                if (m_record.Has(keys::SharedDriveNotNtfs(n))) {
                    Add(shared, ids::kMessageFail,
                        NotNtfsMessage(m_record.Value(keys::SharedDriveNotNtfs(n))));
                }
            } else if (m_record.Has(keys::SharedDrivePass(n))) {
                Add(shared, ids::kGroupPass, m_record.Value(keys::SharedDriveTitle(n)));
            }
        }
        // Reserve/release results are read only when their count key is present.
        if (m_record.Has(keys::kReserveDriveCountPresent)) {
            const int tested = m_record.Count(keys::kReserveDriveCount, kMaxDrives);
            for (int n = 0; n < tested; ++n) {
                if (m_record.Has(keys::ReserveDriveFail(n))) {
                    Add(shared, ids::kGroupFail, m_record.Value(keys::ReserveDriveTitle(n)));
                } else if (m_record.Has(keys::ReserveDriveTitle(n))) {
                    Add(shared, ids::kGroupPass, m_record.Value(keys::ReserveDriveTitle(n)));
                }
            }
        }
        return shared;
    }

    bool Clusdisk() const { return m_clusdisk; }
    bool Marden() const { return m_marden; }

private:
    static void Add(Lines& lines, UINT wordId, std::u16string text) {
        lines.push_back(S(wordId));
        lines.push_back(std::move(text));
    }
    // Needs at least three lines, so it may run only after AdapterTest has returned true.
    static void FailAdapter(Lines& lines) { lines[kAdapterStatusLine] = S(ids::kFail); }

    // The first four characters of a firmware value, after its leading blank.
    static std::u16string Revision(const std::u16string& value) {
        // Skips one leading character and keeps up to four: " 1234x" gives "1234", and an empty
        // value gives an empty revision.
        const std::size_t start = value.empty() ? 0 : 1;
        return value.substr(start, 4);
    }

    // A drive whose file system is not NTFS is reported as "ERROR1\" and the file system's name.
    static std::u16string NotNtfsMessage(const std::u16string& value) {
        const std::size_t marker = value.find(keys::kNotNtfsMarker);
        // With no marker, or with the marker at the very start, the agent's text is kept as it is.
        if (marker == std::u16string::npos || marker == 0) {
            return value;
        }
        // The last three characters are taken as the file system's name; a value shorter than
        // three characters is used whole.
        const std::size_t last = value.size() >= 3 ? value.size() - 3 : 0;
        return S(ids::kFileSystemTypeIs) + value.substr(last) + S(ids::kMustBeNtfs);
    }

    RecordText m_record;
    const bool m_marden;
    bool m_clusdisk = false;
};

} // namespace

StorageReport TestStorageLines(RPC_STATUS status, const std::u16string& record, LONG configuration,
                               int nodeNumber) {
    TestStorageReader reader(record, configuration);
    StorageReport report;
    Lines& lines = report.node;
    lines = {S(status == 0 ? ids::kPass : ids::kFail), S(ids::kStorageTests)};
    if (!reader.AdapterTest(lines)) {
        // Without an adapter test the category shrinks to FAIL and the failed-tests text.
        lines = {S(ids::kFail), S(ids::kStorageTestsFailed)};
        return report;
    }
    reader.DriverCheck(lines);
    if (reader.Marden()) {
        reader.RedundancyService(lines);
        reader.Firmware(lines);
    }
    reader.StorageBox(lines);
    // The agent's result does not carry every check: the storage box stage and the Marden kit's
    // checks fail without changing it, so a failed check fails the category on its own.
    if (AnyCheckFailed(lines, kAdapterStatusLine)) {
        lines[0] = S(ids::kFail);
    }
    // Only node 2 builds the shared lines, and only when the storage box was not skipped while
    // clusdisk ran.
    if (nodeNumber == 2 && !reader.Clusdisk()) {
        report.shared = reader.Shared();
        FailSharedTestOnAFailedDrive(report.shared);
        report.sharedFailed = !report.shared.empty() && report.shared.front() == S(ids::kFail);
        if (report.sharedFailed) {
            lines[0] = S(ids::kFail);
        }
    }
    return report;
}

} // namespace console::interpret
