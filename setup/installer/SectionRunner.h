#pragma once
// Runs one section of the INF script through the INF engine and waits for it.
#include "platform/win32/WinTypes.h"

#include <functional>
#include <string>

namespace setup {

inline constexpr WCHAR kInstallSection[] = u"DefaultInstall";
inline constexpr WCHAR kUninstallSection[] = u"DefaultUninstall";

// The outcome when the engine cannot be started (or waited for).
inline constexpr DWORD kEngineNotStarted = 2;

// The engine's command line for `section` of `scriptPath`; `platformId` picks the engine's
// library name as the system it runs on expects.
std::u16string EngineCommandLine(DWORD platformId, const std::u16string& section,
                                 const std::u16string& scriptPath);

// Starts the engine hidden and waits for it in 100 ms steps, calling `step` after every step
// that ends with the engine still running. The engine's exit code, or kEngineNotStarted.
DWORD RunInfSection(const std::u16string& commandLine, const std::function<void()>& step);

} // namespace setup
