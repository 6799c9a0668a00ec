/*
 * Builds the environment for a simulated computer's processes. The current process's variables are
 * read into a map sorted by name, and the lab, computer, state folder and node address are set
 * over them. PATH is then rebuilt with the computer's system folder first, and the NT variables
 * are added. EnvironmentStrings flattens the map into the form execve takes.
 */
#include "ntsim/node/core/ComputerEnvironment.h"

#include "platform/files/NtPath.h"
#include "platform/lab/LabEnvironment.h"
#include "platform/text/Utf16.h"

// POSIX requires the program to declare environ itself.
extern char** environ;

namespace ntsim::node {

namespace env = platform::lab;

Environment InheritedEnvironment() {
    Environment environment;
    // Entries with no '=' or an empty name (text starting with '=') are skipped; a later duplicate
    // name overwrites an earlier one.
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        std::string text = *entry;
        std::size_t equals = text.find('=');
        if (equals != std::string::npos && equals > 0) {
            environment[text.substr(0, equals)] = text.substr(equals + 1);
        }
    }
    return environment;
}

std::filesystem::path SystemFolder(const lab::LabLayout& layout, const lab::MachineProfile& profile) {
    // Worked out from the profile, so that it is known before the computer's first start. The
    // profile's loader accepted the system root as a folder path of a drive, so neither step
    // has a failure left to report.
    platform::NtPathParts parts;
    static_cast<void>(platform::ParseNtPath(platform::ToUtf16(profile.os.systemRoot + "\\system32"), parts));
    std::filesystem::path folder;
    // The drive letter picks that drive's folder, and the remaining path components are matched
    // under it ignoring case.
    static_cast<void>(platform::AppendIgnoringCase(layout.DrivesFolder(profile.computer) /
                                                       std::string(1, static_cast<char>(parts.drive)),
                                                   parts.components, folder));
    return folder;
}

Environment ComputerEnvironment(const lab::LabLayout& layout, const platform::lab::ComputerDef& computer,
                                const lab::MachineProfile& profile, Environment environment) {
    environment[env::kLabVariable] = layout.Folder().string();
    environment[env::kComputerVariable] = computer.name;
    environment[env::kComputerDirVariable] = layout.ComputerState(computer.name).string();
    environment[env::kNodeAddressVariable] = computer.host + ":" + std::to_string(computer.port);
    std::filesystem::path system = SystemFolder(layout, profile);
    // Both system32 and its parent, the system root, come before any inherited PATH. For example,
    // ".../C/WINDOWS/system32:.../C/WINDOWS:/usr/bin".
    std::string path = system.string() + ":" + system.parent_path().string();
    auto inheritedPath = environment.find("PATH");
    // An empty inherited PATH is dropped, so no trailing ':' (which would mean the current folder)
    // is added.
    if (inheritedPath != environment.end() && !inheritedPath->second.empty()) {
        path += ":" + inheritedPath->second;
    }
    environment["PATH"] = path;
    environment["COMPUTERNAME"] = computer.name;
    environment["SystemRoot"] = profile.os.systemRoot;
    environment["windir"] = profile.os.systemRoot;
    environment["OS"] = "Windows_NT";
    return environment;
}

// The map keeps names sorted and unique, so the strings come out in name order, one per name.
std::vector<std::string> EnvironmentStrings(const Environment& environment) {
    std::vector<std::string> strings;
    for (const auto& [name, value] : environment) {
        strings.push_back(name + "=" + value);
    }
    return strings;
}

} // namespace ntsim::node
