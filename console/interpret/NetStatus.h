#pragma once
// A node's networking verdict from the first lines of its Adapter slot and Domain categories.
#include <string>
#include <vector>

namespace console::interpret {

// "FAIL" when either category is empty or starts with "FAIL", "PASS" when both start with
// "PASS", "WARN" otherwise.
std::u16string NetStatus(const std::vector<std::u16string>& adapterSlot,
                         const std::vector<std::u16string>& domain);

} // namespace console::interpret
