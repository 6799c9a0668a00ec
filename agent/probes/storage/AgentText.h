#pragma once
// A text of the agent's string table as the storage probes put it into their records: loaded
// by identifier into a buffer of 256 characters, or of the capacity a text is loaded with.
#include "platform/win32/WinTypes.h"

#include <string>

namespace agent::probes {

inline constexpr int kAgentTextChars = 256;

// The text of `id`, at most `capacity` - 1 characters (`capacity` from 1 to kAgentTextChars);
// empty for an identifier the table does not hold.
std::u16string AgentText(UINT id, int capacity = kAgentTextChars);

} // namespace agent::probes
