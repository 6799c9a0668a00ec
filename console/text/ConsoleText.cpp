#include "console/text/ConsoleText.h"

#include "platform/text/StringTable.h"
#include "resources/console/StringIds.h"

#include <array>

namespace console {

std::u16string ConsoleText(UINT id) {
    // Room for the longest text of the table and its terminator.
    std::array<WCHAR, 512> buffer{};
    const int length =
        LoadStringW(console_strings::Instance(), id, buffer.data(), static_cast<int>(buffer.size()));
    return std::u16string(buffer.data(), static_cast<std::size_t>(length > 0 ? length : 0));
}

} // namespace console
