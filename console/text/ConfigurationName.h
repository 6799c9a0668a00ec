#pragma once
// The name of a configuration index as the report shows it: "Veltra Dornhelm Cluster Tessel"
// for 0, ... "Veltra Dornhelm Cluster Kelby" for 3, "Veltra Cluster" for any other index.
#include "platform/win32/WinTypes.h"

#include <string>

namespace console {

std::u16string ConfigurationName(LONG configuration);

} // namespace console
