#pragma once
// The registry a computer starts with: what its profile says about the system (version, service
// pack, product type and suite, system root, computer name, TCP/IP adapters, the server's
// null-session pipes), then the profile's own [[registry]] values on top.
#include "ntsim/lab/MachineProfile.h"
#include "ntsim/node/registry/RegistryTree.h"
#include "platform/registry/RegistryData.h"

#include <string>
#include <vector>

namespace ntsim::node {

RegistryTree BuildRegistryImage(const lab::MachineProfile& profile);

// Value bytes as NT stores them (platform/registry/RegistryData.h), and a profile's value so.
using platform::DwordData;
using platform::MultiStringData;
using platform::MultiStrings;
using platform::StringData;
std::vector<std::uint8_t> ProfileValueData(const lab::RegistryValueDef& value);

} // namespace ntsim::node
