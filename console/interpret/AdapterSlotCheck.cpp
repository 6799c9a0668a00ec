#include "console/interpret/AdapterSlotCheck.h"

#include "agent/include/ResultRecordReader.h"
#include "console/text/ConsoleString.h"
#include "resources/console/StringIds.h"

#include <algorithm>

namespace console::interpret {
namespace {

// The reader works on a buffer of the size the agent was given, as the reply came.
std::u16string Buffer(const std::u16string& text, LONG capacity) {
    std::u16string buffer = text.substr(0, static_cast<std::size_t>(capacity));
    buffer.resize(static_cast<std::size_t>(capacity), u'\0');
    return buffer;
}

} // namespace

std::vector<std::u16string> AdapterSlotLines(const NicSlotAnswer& answer) {
    namespace keys = resultrecord::getnicslots::key;
    if (answer.status == 2) {
        return {ConsoleString(console_strings::kFail), ConsoleString(console_strings::kNoNicFound)};
    }
    if (answer.status != 0 && answer.status != 1) {
        return {ConsoleString(console_strings::kFail), ConsoleString(console_strings::kNicSlotUnavailable)};
    }
    const std::size_t slotCount =
        static_cast<std::size_t>(std::clamp<LONG>(answer.slotCount, 0, kSlotTextCapacity));
    std::vector<std::u16string> lines(slotCount + 1 + (answer.otherCount > 0 ? 1 : 0));
    lines[0] = ConsoleString(console_strings::kPass);
    std::u16string slots = Buffer(answer.slotText, kSlotTextCapacity);
    for (std::size_t j = 0; j < slotCount; ++j) {
        const auto key = keys::KnownAdapterSlots(static_cast<int>(j));
        if (resultrecord::ContainsKey(slots.data(), slots.size(), key)) {
            lines[j + 1] = resultrecord::ExtractTokenValue(slots.data(), slots.size(), key);
        }
    }
    std::u16string others = Buffer(answer.otherText, kOtherSlotTextCapacity);
    if (answer.status == 1 &&
        resultrecord::ContainsKey(others.data(), others.size(), keys::kOtherAdapterSlots)) {
        lines.resize(std::max(lines.size(), slotCount + 2));
        lines[slotCount + 1] =
            ConsoleString(console_strings::kOtherNicSlots) +
            resultrecord::ExtractTokenValue(others.data(), others.size(), keys::kOtherAdapterSlots);
    }
    return lines;
}

} // namespace console::interpret
