#pragma once
// Whether two IPv4 addresses lie in one subnet under a mask, all three as dotted texts.
#include <string_view>

namespace console::interpret {

// True when every one of the four numbers of `x` and `y`, masked with the number of `mask` at
// the same place, agree. A text that is not four dotted decimal numbers from 0 to 255 gives
// false: no finding can be made from it.
bool SameSubnet(std::u16string_view x, std::u16string_view y, std::u16string_view mask);

} // namespace console::interpret
