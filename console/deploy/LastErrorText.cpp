/*
 * Hands the buffer and capacity to the platform's last-error formatter and returns its result.
 */
#include "console/deploy/LastErrorText.h"

#include "platform/win32/ErrorText.h"

namespace deploy {

LPWSTR LastErrorText(LPWSTR buffer, DWORD capacity) {
    return platform::FormatLastErrorText(buffer, capacity);
}

} // namespace deploy
