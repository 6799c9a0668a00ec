/*
 * Reports a display if any of three environment variables is set to a non-empty value, checking
 * them in order.
 */
#include "widgets/Display.h"

#include <cstdlib>
#include <initializer_list>

namespace widgets {

bool HasDisplay() {
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

} // namespace widgets
