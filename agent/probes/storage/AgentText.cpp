#include "agent/probes/storage/AgentText.h"

#include "platform/text/StringTable.h"
#include "resources/agent/StringIds.h"

#include <algorithm>

namespace agent::probes {

std::u16string AgentText(UINT id, int capacity) {
    WCHAR text[kAgentTextChars] = {};
    const int length =
        LoadStringW(agent_strings::Instance(), id, text, std::clamp(capacity, 1, kAgentTextChars));
    return std::u16string(text, static_cast<std::size_t>(std::max(length, 0)));
}

} // namespace agent::probes
