#pragma once
// The name of a configuration (kit) by its index: 0 Tessel, 1 Orrin, 2 Marden, 3 Kelby.
#include "platform/win32/WinTypes.h"

#include <string>

namespace console {

// "Veltra Dornhelm Cluster Tessel" ... for 0 to 3, "Veltra Cluster" for any other index.
std::u16string ConfigurationName(LONG configuration);

} // namespace console
