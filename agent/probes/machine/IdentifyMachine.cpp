// Procedure 2: the machine's board text looked up in a model table.
#include "agent/endpoint/ProbeOperations.h"
#include "agent/probes/machine/BoardText.h"
#include "agent/probes/machine/ModelMatch.h"
#include "agent/probes/machine/ModelTables.h"
#include "platform/win32/WinError.h"

#include <algorithm>

namespace agent::probes {
namespace {

// Writes `text` into the reply, cut to its capacity and NUL-terminated.
void WriteReply(std::u16string_view text, WCHAR* reply, LONG capacity) {
    if (reply == nullptr || capacity <= 0) {
        return;
    }
    std::size_t length = std::min(text.size(), static_cast<std::size_t>(capacity) - 1);
    text.copy(reply, length);
    reply[length] = 0;
}

} // namespace

RPC_STATUS IdentifyMachine(MachineIdentification& machine, LONG selector, WCHAR* model, LONG modelSize) {
    std::u16string board = ReadBoardText();
    std::span<const ModelRow> table = ModelTable(selector);
    if (table.empty()) {
        return ERROR_SUCCESS; // no model check for this kit
    }
    std::size_t row = MatchModelRow(table, board);
    if (row == 0 || row == table.size()) {
        machine.SetMachineIndex(MachineIdentification::kNoModelFound);
        WriteReply(board, model, modelSize);
        return kModelNotCertified;
    }
    machine.SetMachineIndex(static_cast<LONG>(row));
    WriteReply(DisplayNameOf(table[row]), model, modelSize);
    return ERROR_SUCCESS;
}

} // namespace agent::probes
