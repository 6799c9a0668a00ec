/*
 * Converts between the enumeration's NETRESOURCEW records and NetResourceEntry: Copy keeps owned
 * copies of the texts, and Record points a record back at them.
 */
#include "console/window/browse/NetResourceEntry.h"

namespace console::window {
namespace {

// A null text stays absent rather than becoming an empty string, so Record can hand null back.
std::optional<std::u16string> CopyText(LPCWSTR text) {
    return text == nullptr ? std::nullopt : std::optional<std::u16string>(text);
}

LPWSTR TextOf(std::optional<std::u16string>& text) {
    return text ? text->data() : nullptr;
}

} // namespace

NetResourceEntry NetResourceEntry::Copy(const NETRESOURCEW& resource) {
    return {resource.dwScope,
            resource.dwType,
            resource.dwDisplayType,
            resource.dwUsage,
            CopyText(resource.lpLocalName),
            CopyText(resource.lpRemoteName),
            CopyText(resource.lpComment),
            CopyText(resource.lpProvider)};
}

NETRESOURCEW NetResourceEntry::Record() {
    return {scope,           type, displayType, usage, TextOf(localName), TextOf(remoteName), TextOf(comment),
            TextOf(provider)};
}

} // namespace console::window
