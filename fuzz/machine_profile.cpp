// A computer's machine.toml from any bytes: it loads, or it is refused with a LabFileError; no
// other exception, crash or hang.
#include "fuzz/FuzzCheck.h"
#include "fuzz/LabFileInput.h"
#include "ntsim/lab/MachineProfile.h"
#include "platform/lab/LabFileError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::filesystem::path file = fuzz::WriteInputFile("machine.toml", data, size);
    try {
        ntsim::lab::MachineProfile profile = ntsim::lab::LoadMachineProfile(file, "NODE1", "TARNDOM");
        for (const ntsim::lab::ServiceDef& service : profile.services) {
            fuzz::Require(profile.FindService(service.name) != nullptr, "a service its profile cannot find");
        }
    } catch (const platform::lab::LabFileError& error) {
        fuzz::Require(error.File() == file.string(), "a LabFileError that names another file");
    }
    return 0;
}
