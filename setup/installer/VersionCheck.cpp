/*
 * Accepts any VER_PLATFORM_WIN32_WINDOWS system, and NT from 3.51 on: NT 3.50 is refused, while
 * 3.51, 4.0 and 5.1 pass.
 */
#include "setup/installer/VersionCheck.h"

namespace setup {

bool IsVersionAccepted(const OSVERSIONINFOW& version) {
    if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
        return true;
    }
    if (version.dwPlatformId != VER_PLATFORM_WIN32_NT) {
        return false;
    }
    return version.dwMajorVersion >= 4 || (version.dwMajorVersion == 3 && version.dwMinorVersion == 51);
}

} // namespace setup
