/*
 * Finds the program's own path, the INF script beside it and the script's banner texts.
 * FindInfScript derives a script name from ProgramPath's result and falls back to a folder search.
 * ReadInfBanner loads the script with InfFile and reads [Strings] NAME and DESC, as a profile
 * reader would.
 */
#include "setup/installer/InfScript.h"

#include "platform/files/Directories.h"
#include "platform/files/Files.h"
#include "platform/win32/WinError.h"
#include "setup/inf/InfFile.h"

namespace setup {
namespace {

constexpr DWORD kPathCapacity = 512;
constexpr std::size_t kProfileCapacity = 512; // characters with the closing NUL

bool IsFile(const std::u16string& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

} // namespace

std::optional<std::u16string> ProgramPath() {
    WCHAR buffer[kPathCapacity] = {};
    DWORD length = GetModuleFileNameW(nullptr, buffer, kPathCapacity);
    // A zero result is a failure, and a result equal to the buffer size means the path was cut
    // short.
    if (length == 0 || length >= kPathCapacity) {
        return std::nullopt;
    }
    return std::u16string(buffer, length);
}

std::optional<std::u16string> FindInfScript(const std::u16string& programPath) {
    std::size_t slash = programPath.find_last_of(u'\\');
    std::size_t dot = programPath.find_last_of(u'.');
    // "C:\DISK1\SETUP.EXE" gives "C:\DISK1\SETUP.inf". In "C:\v1.2\setup" the dot lies before the
    // last slash, so it gives "C:\v1.2\setup.inf".
    std::u16string own = (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash))
                             ? programPath.substr(0, dot) + u".inf"
                             : programPath + u".inf";
    if (IsFile(own)) {
        return own;
    }
    std::u16string folder =
        slash == std::u16string::npos ? std::u16string() : programPath.substr(0, slash + 1);
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + u"*.inf").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::optional<std::u16string> script;
    do {
        // A folder that happens to end in ".inf" is no script.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            script = folder + found.cFileName;
        }
    } while (!script && FindNextFileW(search, &found));
    FindClose(search);
    return script;
}

InfBanner ReadInfBanner(const std::u16string& scriptPath) {
    inf::InfFile script;
    std::string problem;
    InfBanner banner;
    if (inf::InfFile::Load(scriptPath, script, problem) != ERROR_SUCCESS) {
        return banner; // the engine reports what is wrong with the script when it runs
    }
    auto read = [&script](std::u16string_view key) {
        std::u16string value = script.ProfileString(u"Strings", key).value_or(u"");
        // Cuts each value to 511 characters, what a 512-character buffer holds with its closing
        // NUL.
        return value.substr(0, std::min(value.size(), kProfileCapacity - 1));
    };
    banner.name = read(u"NAME");
    banner.description = read(u"DESC");
    return banner;
}

} // namespace setup
