// Procedure 3: the operating system's version text and whether the product suite makes it an
// Enterprise Edition.
#include "agent/endpoint/ProbeOperations.h"
#include "agent/probes/system/OsVersionText.h"
#include "platform/registry/Registry.h"
#include "platform/text/WideString.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"

namespace agent::probes {
namespace {

constexpr RPC_STATUS kNotEnterprise = 31;
const WCHAR kProductOptions[] = u"SYSTEM\\CurrentControlSet\\Control\\ProductOptions";

// A missing or unreadable value is simply not the Enterprise edition.
bool ProductSuiteIsEnterprise() {
    platform::UniqueRegistryKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProductOptions, 0, KEY_READ, key.Receive()) != ERROR_SUCCESS) {
        return false;
    }
    BYTE suite[256] = {};
    DWORD size = sizeof(suite);
    DWORD type = 0;
    const LSTATUS status = RegQueryValueExW(key.Get(), u"ProductSuite", nullptr, &type, suite, &size);
    return status == ERROR_SUCCESS && IsEnterpriseSuite(suite, size);
}

} // namespace

RPC_STATUS ReadOsVersion(WCHAR* version, LONG versionSize) {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    if (!GetVersionExW(&info)) {
        return GetLastError(); // no version to report: the reply stays empty
    }
    std::size_t capacity = versionSize > 0 ? static_cast<std::size_t>(versionSize) : 0;
    platform::CopyText(version, capacity, OsVersionText(info));
    if (!ProductSuiteIsEnterprise()) {
        return kNotEnterprise;
    }
    platform::AppendText(version, capacity, u"Enterprise Edition");
    return RPC_S_OK;
}

} // namespace agent::probes
