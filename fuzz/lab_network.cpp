// The lab's name directory (network.toml) from any bytes: it loads, or it is refused with a
// LabFileError that names the file; no other exception, crash or hang. A loaded directory
// answers its lookups.
#include "fuzz/FuzzCheck.h"
#include "fuzz/LabFileInput.h"
#include "platform/lab/LabFileError.h"
#include "platform/lab/LabNetwork.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::filesystem::path file = fuzz::WriteInputFile("network.toml", data, size);
    try {
        platform::lab::LabNetwork network = platform::lab::LoadLabNetwork(file);
        for (const platform::lab::ComputerDef& computer : network.computers) {
            fuzz::Require(platform::lab::IsValidComputerName(computer.name),
                          "a computer with an invalid name");
            fuzz::Require(network.FindComputer(computer.name) != nullptr,
                          "a computer its directory cannot find");
        }
        for (const platform::lab::AccountDef& account : network.accounts) {
            fuzz::Require(network.FindAccount(account.name) != nullptr,
                          "an account its directory cannot find");
        }
    } catch (const platform::lab::LabFileError& error) {
        fuzz::Require(error.File() == file.string(), "a LabFileError that names another file");
    }
    return 0;
}
