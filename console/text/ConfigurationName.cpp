#include "console/text/ConfigurationName.h"

#include "console/text/ConsoleString.h"
#include "resources/console/StringIds.h"

namespace console {

std::u16string ConfigurationName(LONG configuration) {
    switch (configuration) {
    case 0:
        return ConsoleString(console_strings::kConfigurationTessel);
    case 1:
        return ConsoleString(console_strings::kConfigurationOrrin);
    case 2:
        return ConsoleString(console_strings::kConfigurationMarden);
    case 3:
        return ConsoleString(console_strings::kConfigurationKelby);
    default:
        return ConsoleString(console_strings::kConfigurationOther);
    }
}

} // namespace console
