#pragma once
// One run of the INF engine: reads the script, plans the section, carries it out and keeps
// the install record.
#include "platform/win32/WinTypes.h"
#include "setup/engine/EngineCommandLine.h"

#include <string>

namespace infengine {

// ERROR_SUCCESS, or the status of the refusal or failure with `problem` saying what. Nothing
// is changed when the script is refused.
DWORD RunHinfSection(const EngineRequest& request, std::string& problem);

} // namespace infengine
