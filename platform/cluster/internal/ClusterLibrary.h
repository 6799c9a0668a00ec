#pragma once
// The cluster library as LoadLibraryW loads it: its entry points by name, as this computer's
// profile installs it.
#include "platform/modules/Module.h"

#include <functional>
#include <map>
#include <string>

namespace platform::cluster {

// ERROR_MOD_NOT_FOUND when the computer's profile does not install the library (or cannot be
// read); otherwise its entry points, the one the profile leaves out missing.
DWORD LoadClusterLibrary(std::map<std::string, FARPROC, std::less<>>& exports);

} // namespace platform::cluster
