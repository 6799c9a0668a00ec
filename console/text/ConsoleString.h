#pragma once
// The console's texts, read from its string table by id (resources/console/strings.txt).
#include "platform/win32/WinTypes.h"

#include <string>

namespace console {

// String `id` of the console's table, exactly as stored; empty when the table has no such id.
std::u16string ConsoleString(UINT id);

} // namespace console
