#pragma once
// A computer's name as the administrator types it (in the wizard or after --node) and as the run
// needs it: the deployment builds its paths from the bare name, so the UNC form ("\\NODE1") and
// blanks around the name are accepted and taken off.
#include <string>
#include <string_view>

namespace console::run {

std::u16string BareComputerName(std::u16string_view typed);

} // namespace console::run
