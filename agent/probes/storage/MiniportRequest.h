#pragma once
// The requests the storage probes send to a controller's miniport driver through a port or a
// drive: an SRB_IO_CONTROL header and its data in one buffer, in and out.
#include "platform/win32/WinTypes.h"

#include <optional>
#include <string>

namespace agent::probes {

// The fibre channel controller probe: whether the driver accepts it.
bool ProbeFibreController(HANDLE device);

struct DriverVersion {
    int major = 0;
    int minor = 0;
};

// The fibre channel driver's version, when the driver answers the request.
std::optional<DriverVersion> ReadFibreDriverVersion(HANDLE device);

// The Emulex driver's revision text (single-byte characters converted, at most 256), when
// the driver answers the request.
std::optional<std::u16string> ReadEmulexRevision(HANDLE device);

} // namespace agent::probes
