/*
 * Reads one registry value of a node in three steps: it connects to a remote root only when a
 * computer is named, then opens the key, then queries the value. A failing step is reported
 * through platform::Fail with its status mapped away from 0.
 */
#include "console/deploy/MachineRegistry.h"

#include "console/deploy/FailureStatus.h"
#include "platform/registry/Registry.h"
#include "platform/win32/LastError.h"

namespace deploy {

bool ReadMachineRegistryValue(LPCWSTR computer, LPCWSTR subKey, LPCWSTR valueName, LPBYTE data,
                              LPDWORD sizeBytes) {
    platform::UniqueRegistryKey remoteRoot;
    HKEY root = HKEY_LOCAL_MACHINE;
    // A null or empty name keeps the local HKEY_LOCAL_MACHINE, and no remote connection is made.
    if (computer != nullptr && computer[0] != 0) {
        const LSTATUS status = RegConnectRegistryW(computer, HKEY_LOCAL_MACHINE, remoteRoot.Receive());
        if (status != ERROR_SUCCESS) {
            return platform::Fail(FailureStatus(static_cast<DWORD>(status)), false);
        }
        root = remoteRoot.Get();
    }
    platform::UniqueRegistryKey key;
    LSTATUS status = RegOpenKeyExW(root, subKey, 0, KEY_READ, key.Receive());
    if (status != ERROR_SUCCESS) {
        return platform::Fail(FailureStatus(static_cast<DWORD>(status)), false);
    }
    // The null type pointer means the value is read whatever its registry type.
    status = RegQueryValueExW(key.Get(), valueName, nullptr, nullptr, data, sizeBytes);
    if (status != ERROR_SUCCESS) {
        return platform::Fail(FailureStatus(static_cast<DWORD>(status)), false);
    }
    return true;
}

} // namespace deploy
