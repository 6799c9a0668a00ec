/*
 * Maps a configuration index to the ConsoleText of one string id: 0 to 3 each have their own id,
 * and any other value, negative ones included, falls to kConfigurationOther.
 */
#include "console/text/ConfigurationName.h"

#include "console/text/ConsoleText.h"
#include "resources/console/StringIds.h"

namespace console {

std::u16string ConfigurationName(LONG configuration) {
    switch (configuration) {
    case 0:
        return ConsoleText(console_strings::kConfigurationTessel);
    case 1:
        return ConsoleText(console_strings::kConfigurationOrrin);
    case 2:
        return ConsoleText(console_strings::kConfigurationMarden);
    case 3:
        return ConsoleText(console_strings::kConfigurationKelby);
    default:
        return ConsoleText(console_strings::kConfigurationOther);
    }
}

} // namespace console
