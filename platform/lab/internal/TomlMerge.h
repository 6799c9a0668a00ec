#pragma once
// How a lab file that starts from another (`based_on`) is combined with it.
#include <toml++/toml.h>

namespace platform::lab {

// `overlay` laid over `base`: a table of both is combined key by key, any other value of the
// overlay (a string, a number, an array, an array of tables, a table written inline) replaces
// the base's whole.
void MergeOnto(toml::table& base, const toml::table& overlay);

} // namespace platform::lab
