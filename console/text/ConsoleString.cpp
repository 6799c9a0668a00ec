#include "console/text/ConsoleString.h"

#include "platform/text/StringTable.h"
#include "resources/console/StringIds.h"

#include <array>

namespace console {

std::u16string ConsoleString(UINT id) {
    // The longest text of the table is a sentence; a string table entry is at most 4096 units.
    std::array<WCHAR, 4097> buffer{};
    const int length =
        LoadStringW(console_strings::Instance(), id, buffer.data(), static_cast<int>(buffer.size()));
    return std::u16string(buffer.data(), static_cast<std::size_t>(length));
}

} // namespace console
