#pragma once
// What the administrator chose: the configuration and one or two computers. Node 1 is the first
// computer chosen; a one-node run has only node 1.
#include "platform/win32/WinTypes.h"

#include <array>
#include <string>

namespace console::run {

struct TestSelection {
    LONG nodeCount = 0;                      // 1 or 2
    LONG configuration = 0;                  // 0 Tessel, 1 Orrin, 2 Marden, 3 Kelby
    std::array<std::u16string, 2> computers; // node 1, node 2; upper case
};

} // namespace console::run
