/*
 * Builds the engine's command line and runs it as a hidden child process. The engine is looked for
 * beside this program. While waiting, the caller's step callback runs every 100 ms until the child
 * ends, and its exit code is returned.
 */
#include "setup/installer/SectionRunner.h"

#include "platform/files/Handle.h"
#include "platform/processes/Process.h"
#include "platform/version/Version.h"
#include "platform/win32/WinError.h"
#include "setup/installer/InfScript.h"

#include <optional>
#include <vector>

namespace setup {
namespace {

constexpr DWORD kStepMilliseconds = 100;
// The engine's mode: the source files lie beside the script, and the computer is not restarted.
constexpr const char16_t* kMode = u"128";

// The INF engine is the program "rundll32.exe" beside this one; without this program's path the
// search path is asked.
std::optional<std::u16string> EngineProgram() {
    const std::optional<std::u16string> program = ProgramPath();
    if (!program) {
        return std::nullopt;
    }
    const std::size_t separator = program->find_last_of(u'\\');
    // A program path without a backslash gives plain "rundll32.exe".
    return program->substr(0, separator == std::u16string::npos ? 0 : separator + 1) + u"rundll32.exe";
}

} // namespace

std::u16string EngineCommandLine(DWORD platformId, const std::u16string& section,
                                 const std::u16string& scriptPath) {
    std::u16string library = platformId == VER_PLATFORM_WIN32_WINDOWS ? u"setupx.dll" : u"setupapi.dll";
    // On NT, "DefaultInstall" and C:\DISK1\setup.inf give "rundll32.exe
    // setupapi.dll,InstallHinfSection DefaultInstall 128 C:\DISK1\setup.inf".
    return u"rundll32.exe " + library + u",InstallHinfSection " + section + u" " + kMode + u" " + scriptPath;
}

DWORD RunInfSection(const std::u16string& commandLine, const std::function<void()>& step) {
    // CreateProcessW may write into its command line, so it gets a writable copy with a closing
    // NUL.
    std::vector<WCHAR> line(commandLine.begin(), commandLine.end());
    line.push_back(u'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process{};
    const std::optional<std::u16string> engine = EngineProgram();
    // Without the engine's path, a null application name makes CreateProcessW take the first token
    // of the command line.
    if (!CreateProcessW(engine ? engine->c_str() : nullptr, line.data(), nullptr, nullptr, FALSE,
                        NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &process)) {
        return kEngineNotStarted;
    }
    const platform::UniqueKernelHandle thread(process.hThread);
    const platform::UniqueKernelHandle child(process.hProcess);
    DWORD waited = WAIT_TIMEOUT;
    // Any result other than a timeout, a failed wait included, ends the loop.
    while ((waited = WaitForSingleObject(process.hProcess, kStepMilliseconds)) == WAIT_TIMEOUT) {
        if (step) {
            step();
        }
    }
    DWORD exitCode = kEngineNotStarted;
    // A failed wait or exit-code query gives 2, the same value as an engine that itself exits with
    // 2.
    if (waited != WAIT_OBJECT_0 || !GetExitCodeProcess(process.hProcess, &exitCode)) {
        exitCode = kEngineNotStarted;
    }
    return exitCode;
}

} // namespace setup
