#pragma once
// The operating systems the installer runs on: Windows 95, Windows NT 3.51, Windows NT 4.0 and
// later.
#include "platform/version/Version.h"

namespace setup {

bool IsVersionAccepted(const OSVERSIONINFOW& version);

} // namespace setup
