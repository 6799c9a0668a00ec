// Procedure 11: the revision of the Orrin kit's controller driver, from the first port whose
// driver answers.
#include "agent/endpoint/ProbeOperations.h"
#include "agent/include/ResultRecordTokens.h"
#include "agent/probes/storage/AgentText.h"
#include "agent/probes/storage/MiniportRequest.h"
#include "agent/probes/storage/StoragePort.h"
#include "agent/record/ResultRecordWriter.h"
#include "resources/agent/StringIds.h"

#include <algorithm>

namespace agent::probes {

// Walks the ports from 0 until controllerCount drivers have answered the Emulex revision request,
// or until a port cannot be opened. Only the first answering port is written, and its index goes
// to firstPort; later answers are just counted. The result is always ERROR_SUCCESS, even when no
// driver answered or the record lost items.
RPC_STATUS ReadDriverRevision(StorageContext&, LONG, LONG controllerCount, LONG* firstPort, WCHAR* record,
                              LONG recordSize) {
    namespace token = resultrecord::getdriverrevision::token;
    resultrecord::ResultRecordWriter writer(record, static_cast<std::size_t>(std::max<LONG>(recordSize, 0)));
    LONG answered = 0;
    // A controllerCount of 0 or less opens no port, leaving firstPort untouched and the record
    // empty.
    for (int index = 0; answered < controllerCount; ++index) {
        ScopedFile port = OpenStoragePort(index);
        if (!port) {
            break;
        }
        std::optional<std::u16string> revision = ReadEmulexRevision(port.Get());
        if (!revision) {
            continue;
        }
        if (answered == 0) {
            if (firstPort != nullptr) {
                *firstPort = index;
            }
            writer.AppendData(token::kRevisionPass, AgentText(agent_strings::kDetectedDriverRevision),
                              *revision);
        }
        ++answered;
    }
    return ERROR_SUCCESS;
}

} // namespace agent::probes
