#pragma once
// How CreateProcessW reads a command line: the program's name, then its arguments as a C
// program's start-up code splits them (blanks separate, double quotes group, backslashes
// before a double quote escape it).
#include <string>
#include <vector>

namespace platform::processes {

// The words of `commandLine`; the first is the program as written.
std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine);

} // namespace platform::processes
