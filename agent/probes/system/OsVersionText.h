#pragma once
// The text procedure 3 answers with: the platform's name, the version field
// "major.minor, (Build n:service pack)" and, on the Enterprise edition, "Enterprise Edition".
#include "platform/version/Version.h"
#include "platform/win32/WinTypes.h"

#include <string>

namespace agent::probes {

inline constexpr std::size_t kVersionFieldChars = 55; // the version field's longest text
inline constexpr std::size_t kOsVersionTextChars = 94;

// The platform prefix and the version field of `info`; a service-pack text too long for the
// field is cut so that the field keeps its closing parenthesis.
std::u16string OsVersionText(const OSVERSIONINFOW& info);

// Whether a "ProductSuite" value of `size` bytes names the Enterprise edition: its first string
// is "Enterprise" exactly; strings after the first are not looked at.
bool IsEnterpriseSuite(const BYTE* data, DWORD size);

} // namespace agent::probes
