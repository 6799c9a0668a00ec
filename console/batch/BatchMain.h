#pragma once
// vtarn --batch: the console's run, or a saved report, without windows (options in BatchHelp).
#include <string>
#include <vector>

namespace console::batch {

// Exit statuses.
inline constexpr int kExitPass = 0;
inline constexpr int kExitWarn = 1;
inline constexpr int kExitFail = 2;
inline constexpr int kExitUsage = 64;       // bad arguments
inline constexpr int kExitBadDocument = 65; // a document file that cannot be read
inline constexpr int kExitUnavailable = 69; // nothing could be run
inline constexpr int kExitCannotWrite = 73; // --save or --json could not be written

// `arguments` are the program's arguments after its name.
int BatchMain(const std::vector<std::string>& arguments);

} // namespace console::batch
