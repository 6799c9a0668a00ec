#pragma once
// Texts of lab files that become bytes of simulated hardware (a board's text, a ROM entry,
// inquiry data): printable ASCII only, and bounded.
#include "platform/lab/TableReader.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::lab {

bool IsPrintableAscii(std::string_view text);

// The field `key` as printable ASCII of at most `maxLength` characters, `fallback` when it is
// absent; throws LabFileError naming the field.
std::string OptionalPrintableText(TableReader& reader, std::string_view key, std::size_t maxLength,
                                  const std::string& fallback);

} // namespace platform::lab
