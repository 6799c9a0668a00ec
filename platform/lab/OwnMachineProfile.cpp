/*
 * Finds the machine.toml of this process's own computer: FindComputer with an empty name resolves
 * to this computer, and its name, spelled as the directory spells it, names the folder under the
 * lab folder.
 */
#include "platform/lab/OwnMachineProfile.h"

#include "platform/lab/LabDirectory.h"
#include "platform/lab/LabEnvironment.h"
#include "platform/text/Utf16.h"
#include "platform/win32/WinError.h"

namespace platform::lab {

std::optional<std::filesystem::path> OwnMachineFile() {
    std::optional<std::filesystem::path> labFolder = LabFolder();
    ComputerAddress computer;
    if (!labFolder || FindComputer(u"", computer) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return *labFolder / platform::ToUtf8(computer.name) / "machine.toml";
}

} // namespace platform::lab
