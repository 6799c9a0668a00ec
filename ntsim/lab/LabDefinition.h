#pragma once
// A whole lab as its files define it: the name directory and every computer's profile, checked
// against each other. Loading it either yields a complete, consistent definition or throws one
// LabFileError; nothing is started from a half-read lab.
#include "ntsim/lab/LabLayout.h"
#include "ntsim/lab/MachineProfile.h"
#include "platform/lab/LabNetwork.h"
#include "platform/storage/FabricDefinition.h"

#include <filesystem>
#include <vector>

namespace ntsim::lab {

struct LabDefinition {
    LabLayout layout;
    platform::lab::LabNetwork network;
    std::vector<MachineProfile> profiles; // one per computer, in the order of network.computers
    platform::storage::FabricDef fabric;  // fabric/disks.toml: the shared disks

    const MachineProfile* FindProfile(std::string_view computer) const;
};

// Reads network.toml, the fabric and every computer's machine.toml; throws LabFileError.
LabDefinition LoadLab(const std::filesystem::path& labFolder);

// The profile of one computer of an already read name directory (what an ntnode needs), its
// shared drives checked against the lab's fabric.
MachineProfile LoadComputerProfile(const LabLayout& layout, const platform::lab::LabNetwork& network,
                                   const platform::lab::ComputerDef& computer);

} // namespace ntsim::lab
