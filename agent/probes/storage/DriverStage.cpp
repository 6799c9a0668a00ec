/*
 * Runs the driver check of the storage test. Storage ports are walked from index 0; ports whose
 * driver refuses the fibre controller probe are skipped without being counted, and a port that
 * cannot be opened ends the walk. The first version read is reported, and each answering port gets
 * the storage box check when the list names a box. The outcome rests only on whether a version was
 * reported.
 */
#include "agent/probes/storage/DriverStage.h"

#include "agent/include/ResultRecordTokens.h"
#include "agent/probes/storage/AgentText.h"
#include "agent/probes/storage/MiniportRequest.h"
#include "agent/probes/storage/StorageBoxStage.h"
#include "agent/probes/storage/StoragePort.h"
#include "agent/probes/storage/StorageStatus.h"
#include "resources/agent/StringIds.h"

namespace agent::probes {
namespace {

namespace token = resultrecord::teststorage::token;

} // namespace

DWORD CheckStorageDriver(std::size_t adapters, std::span<const StorageBoxEntry> boxes,
                         resultrecord::ResultRecordWriter& record) {
    record.Append(token::kDriverCheckTitle, AgentText(agent_strings::kCheckDriver));
    bool versionReported = false;
    std::size_t answered = 0;
    // With adapters 0 the loop never runs, so the check fails with kNoDriverVersion.
    for (int index = 0; answered < adapters; ++index) {
        ScopedFile port = OpenStoragePort(index);
        if (!port) {
            break;
        }
        if (!ProbeFibreController(port.Get())) {
            continue;
        }
        ++answered;
        // Only the first version read is reported. A later port that answers may still be asked
        // when an earlier one gave no version.
        if (!versionReported) {
            if (std::optional<DriverVersion> version = ReadFibreDriverVersion(port.Get())) {
                record.Append(token::kDriverVersionPass, AgentText(agent_strings::kDetectedDriverVersion),
                              resultrecord::Version{version->major, version->minor});
                record.Append(token::kDriverCheckPass);
                versionReported = true;
            }
        }
        if (NamesAStorageBox(boxes)) {
            // The box's outcome is its own item; it does not decide the driver check.
            static_cast<void>(CheckStorageBox(port.Get(), boxes, record));
        }
    }
    if (versionReported) {
        return ERROR_SUCCESS;
    }
    record.Append(token::kDriverMissingFail, AgentText(agent_strings::kDriveNotAttached));
    record.Append(token::kDriverMissingFail2, AgentText(agent_strings::kNoDriverFound));
    record.Append(token::kDriverCheckFail);
    return kNoDriverVersion;
}

} // namespace agent::probes
