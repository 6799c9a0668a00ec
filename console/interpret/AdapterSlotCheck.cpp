/*
 * Turns a procedure-5 answer into display lines. A failure gives a fail line with its reason;
 * otherwise there is a pass line, a line per known adapter slot and possibly one line for other
 * devices.
 */
#include "console/interpret/AdapterSlotCheck.h"

#include "agent/include/ResultRecordTokens.h"
#include "console/interpret/RecordText.h"
#include "console/text/ConsoleText.h"
#include "resources/console/StringIds.h"

#include <algorithm>

namespace console::interpret {
std::vector<std::u16string> AdapterSlotLines(const NicSlotAnswer& answer) {
    namespace keys = resultrecord::getnicslots::key;
    if (answer.status == 2) {
        return {ConsoleText(console_strings::kFail), ConsoleText(console_strings::kNoNicFound)};
    }
    if (answer.status != 0 && answer.status != 1) {
        return {ConsoleText(console_strings::kFail), ConsoleText(console_strings::kNicSlotUnavailable)};
    }
    // A negative count yields no slot lines, and a count above the text capacity is held to 1000.
    const std::size_t slotCount =
        static_cast<std::size_t>(std::clamp<LONG>(answer.slotCount, 0, kSlotTextCapacity));
    // The trailing line is reserved when otherCount is positive. It stays empty unless status is 1
    // and the text carries the other-slots key.
    std::vector<std::u16string> lines(slotCount + 1 + (answer.otherCount > 0 ? 1 : 0));
    lines[0] = ConsoleText(console_strings::kPass);
    RecordText slots(answer.slotText, kSlotTextCapacity);
    for (std::size_t j = 0; j < slotCount; ++j) {
        const auto key = keys::KnownAdapterSlots(static_cast<int>(j));
        if (slots.Has(key)) {
            lines[j + 1] = slots.Value(key);
        }
    }
    RecordText others(answer.otherText, kOtherSlotTextCapacity);
    if (answer.status == 1 && others.Has(keys::kOtherAdapterSlots)) {
        // When otherCount reserved no line, the resize adds one, so other devices found in the
        // text are still shown.
        lines.resize(std::max(lines.size(), slotCount + 2));
        lines[slotCount + 1] =
            ConsoleText(console_strings::kOtherNicSlots) + others.Value(keys::kOtherAdapterSlots);
    }
    return lines;
}

} // namespace console::interpret
