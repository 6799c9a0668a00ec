#include "agent/probes/machine/EisaConfiguration.h"

#include "agent/probes/ScopedResources.h"
#include "platform/registry/Registry.h"
#include "platform/win32/WinError.h"

namespace agent::probes {

EisaConfiguration ReadEisaConfigurationData(std::vector<BYTE>& data) {
    data.clear();
    ScopedKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Hardware\\Description\\System\\EisaAdapter\\0", 0, KEY_READ,
                      key.Receive()) != ERROR_SUCCESS) {
        return EisaConfiguration::NoAdapterKey;
    }
    // The size first: success and ERROR_MORE_DATA both say that the value is there.
    DWORD size = 0;
    LSTATUS status = RegQueryValueExW(key.Get(), u"Configuration Data", nullptr, nullptr, nullptr, &size);
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) {
        return EisaConfiguration::NoConfigurationData;
    }
    data.resize(size);
    DWORD read = size;
    status = RegQueryValueExW(key.Get(), u"Configuration Data", nullptr, nullptr, data.data(), &read);
    if (status != ERROR_SUCCESS) {
        data.clear();
        return EisaConfiguration::NoConfigurationData;
    }
    data.resize(read); // the value may have shrunk between the two reads
    return EisaConfiguration::Read;
}

} // namespace agent::probes
