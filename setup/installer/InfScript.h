#pragma once
// The INF script the installer runs: beside the program, named as the program with ".inf" for
// its extension, else the first "*.inf" of the program's folder in the order of names.
#include "platform/win32/WinTypes.h"

#include <optional>
#include <string>

namespace setup {

// `programPath`: the program's NT path. nullopt when there is no script.
std::optional<std::u16string> FindInfScript(const std::u16string& programPath);

// The program's NT path (GetModuleFileNameW with its 512-character buffer); nullopt when it
// does not fit.
std::optional<std::u16string> ProgramPath();

// The script's [Strings] NAME and DESC (empty when absent), as a profile reader with a buffer
// of 512 characters gives them.
struct InfBanner {
    std::u16string name;
    std::u16string description;
};
InfBanner ReadInfBanner(const std::u16string& scriptPath);

} // namespace setup
