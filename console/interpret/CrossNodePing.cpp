/*
 * Pings each address of the other node through a caller-supplied runner and records a pass or fail
 * line pair per address. This happens only when the own node has an address other than 0.0.0.0.
 */
#include "console/interpret/CrossNodePing.h"

#include "console/text/ConsoleText.h"
#include "resources/console/StringIds.h"

#include <algorithm>

namespace console::interpret {

bool HasUsableAddress(const NodeAddresses& addresses) {
    return std::any_of(addresses.adapters.begin(), addresses.adapters.end(), [](const auto& adapter) {
        return std::any_of(adapter.begin(), adapter.end(),
                           [](const std::u16string& address) { return address != u"0.0.0.0"; });
    });
}

std::vector<std::u16string> PingLines(const NodeAddresses& own, const NodeAddresses& other,
                                      const RunCommand& run) {
    namespace ids = console_strings;
    std::vector<std::u16string> lines;
    if (!HasUsableAddress(own)) {
        return lines;
    }
    const std::u16string blank = ConsoleText(ids::kOneSpace);
    const std::u16string pingWord = ConsoleText(ids::kPingWord);
    for (const auto& addresses : other.adapters) {
        for (const std::u16string& address : addresses) {
            std::u16string output;
            LONG length = 0;
            // A runner that fails ends the whole check with a single fail pair. Addresses not yet
            // pinged are dropped, but earlier lines are kept.
            if (run(ConsoleText(ids::kPingCommand) + address, output, length) != 0) {
                lines.push_back(ConsoleText(ids::kFail));
                lines.push_back(ConsoleText(ids::kCannotFindPing));
                return lines;
            }
            // Only the part of the output the runner reports as written is searched. A negative
            // length searches nothing, and the length is capped by both the buffer capacity and
            // the string's size.
            const std::size_t usableLength = std::min<std::size_t>(
                {static_cast<std::size_t>(std::clamp<LONG>(length, 0, kCommandOutputCapacity)),
                 output.size()});
            // A reply from the pinged address carries "TTL", so its presence counts as the address
            // answering.
            const bool answered =
                std::u16string_view(output.data(), usableLength).find(u"TTL") != std::u16string_view::npos;
            lines.push_back(ConsoleText(answered ? ids::kPass : ids::kFail));
            lines.push_back(answered
                                ? pingWord + blank + address
                                : pingWord + blank + address + blank + ConsoleText(ids::kPingUnreachable));
        }
    }
    return lines;
}

} // namespace console::interpret
