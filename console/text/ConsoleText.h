#pragma once
// The console's texts, loaded from its string table by identifier
// (console_strings::kPass, ...), exactly as they stand.
#include "platform/win32/WinTypes.h"

#include <string>

namespace console {

std::u16string ConsoleText(UINT id);

} // namespace console
