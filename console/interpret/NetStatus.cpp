/*
 * Combines the first lines of a node's Adapter slot and Domain categories into one verdict word.
 */
#include "console/interpret/NetStatus.h"

#include "console/text/ConsoleText.h"
#include "resources/console/StringIds.h"

namespace console::interpret {

std::u16string NetStatus(const std::vector<std::u16string>& adapterSlot,
                         const std::vector<std::u16string>& domain) {
    const std::u16string pass = ConsoleText(console_strings::kPass);
    const std::u16string fail = ConsoleText(console_strings::kFail);
    if (adapterSlot.empty() || domain.empty()) {
        return fail;
    }
    if (adapterSlot[0] == pass && domain[0] == pass) {
        return pass;
    }
    // WARN means neither first line is FAIL and at least one is not PASS. An example is a WARN
    // slot line with a PASS domain line.
    if (adapterSlot[0] != fail && domain[0] != fail) {
        return ConsoleText(console_strings::kWarn);
    }
    return fail;
}

} // namespace console::interpret
