/*
 * Reads the lab's environment variables afresh on each call, treating an unset and an empty
 * variable alike, and turns the lab folder and the computer's state folder into paths.
 */
#include "platform/lab/LabEnvironment.h"

#include <cstdlib>

namespace platform::lab {

std::optional<std::string> EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    // An empty value counts as unset, so a process started with VTARN_LAB= has no lab.
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

std::optional<std::filesystem::path> LabFolder() {
    std::optional<std::string> value = EnvironmentValue(kLabVariable);
    if (!value) {
        return std::nullopt;
    }
    return std::filesystem::path(*value);
}

std::optional<std::filesystem::path> ComputerFolder() {
    std::optional<std::string> value = EnvironmentValue(kComputerDirVariable);
    if (!value) {
        return std::nullopt;
    }
    return std::filesystem::path(*value);
}

} // namespace platform::lab
