/*
 * Derives every path of a lab from one folder that is fixed at construction. Definition files sit
 * directly under that folder. Each computer's running state sits under the state folder, in a
 * subfolder named after the computer. Apart from the constructor, every getter only joins paths
 * and never touches the disk.
 */
#include "ntsim/lab/LabLayout.h"

#include "platform/lab/LabEnvironment.h"

#include <system_error>

namespace ntsim::lab {

LabLayout::LabLayout(std::filesystem::path labFolder) {
    std::error_code error;
    // weakly_canonical resolves the part of the path that exists and lets the rest be missing. If
    // it reports an error, the layout still gets an absolute, lexically normalised path instead.
    std::filesystem::path canonical = std::filesystem::weakly_canonical(labFolder, error);
    m_folder = error ? std::filesystem::absolute(labFolder).lexically_normal() : canonical;
}

std::filesystem::path LabLayout::NetworkFile() const {
    return m_folder / "network.toml";
}
std::filesystem::path LabLayout::FabricFolder() const {
    return m_folder / platform::lab::kFabricFolder;
}
std::filesystem::path LabLayout::MachineFile(const std::string& computer) const {
    // The computer name is used as the folder name unchanged, e.g. lab/SRV1/machine.toml.
    return m_folder / computer / "machine.toml";
}

std::filesystem::path LabLayout::StateFolder() const {
    return m_folder / platform::lab::kStateFolder;
}
// Every per-computer state file below is built on this folder, so changing it moves them all.
std::filesystem::path LabLayout::ComputerState(const std::string& computer) const {
    return StateFolder() / computer;
}
std::filesystem::path LabLayout::DrivesFolder(const std::string& computer) const {
    return ComputerState(computer) / platform::lab::kDrivesFolder;
}
std::filesystem::path LabLayout::MachineKeyFile(const std::string& computer) const {
    return ComputerState(computer) / platform::lab::kMachineKeyFile;
}
std::filesystem::path LabLayout::RegistryFile(const std::string& computer) const {
    return ComputerState(computer) / "registry.toml";
}
std::filesystem::path LabLayout::SharesFile(const std::string& computer) const {
    return ComputerState(computer) / "shares.toml";
}
std::filesystem::path LabLayout::EventLogFile(const std::string& computer) const {
    return ComputerState(computer) / "eventlog.toml";
}
std::filesystem::path LabLayout::NodePidFile(const std::string& computer) const {
    return ComputerState(computer) / "ntnode.pid";
}
std::filesystem::path LabLayout::NodeLogFile(const std::string& computer) const {
    return ComputerState(computer) / "ntnode.log";
}
std::filesystem::path LabLayout::ProcessesFolder(const std::string& computer) const {
    return ComputerState(computer) / "processes";
}
std::filesystem::path LabLayout::FaultsFolder(const std::string& computer) const {
    return ComputerState(computer) / "faults";
}

} // namespace ntsim::lab
