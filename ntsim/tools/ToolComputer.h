#pragma once
// What a computer's own command-line tool (ipconfig, ping) knows of where it runs: the lab's
// name directory and the profile of its computer (VTARN_LAB, VTARN_COMPUTER), and the profiles
// of the others.
#include "ntsim/lab/LabLayout.h"
#include "ntsim/lab/MachineProfile.h"
#include "platform/lab/LabNetwork.h"

#include <optional>
#include <string>

namespace ntsim::tools {

struct ToolComputer {
    lab::LabLayout layout;
    platform::lab::LabNetwork network;
    lab::MachineProfile profile;
};

// The computer this process runs on; nullopt (with the reason on standard error) for a process
// of no lab computer or a lab that cannot be read.
std::optional<ToolComputer> LoadToolComputer(const char* toolName);

// The profile of `computer` of the same lab; throws LabFileError.
lab::MachineProfile LoadProfileOf(const ToolComputer& self, const platform::lab::ComputerDef& computer);

// Whether `computer`'s ntnode answers a connection (the computer is up).
bool ComputerIsUp(const platform::lab::ComputerDef& computer);

// CR LF line ends, as NT's console tools write them.
void WriteLine(const std::string& text = "");

} // namespace ntsim::tools
