#include "setup/engine/DirectoryIds.h"

#include "platform/registry/Registry.h"
#include "platform/text/Utf16.h"
#include "platform/win32/WinError.h"

namespace infengine {

DWORD DirectoryIds::Load() {
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0,
                                   KEY_QUERY_VALUE, &key);
    if (status != ERROR_SUCCESS) {
        return static_cast<DWORD>(status);
    }
    WCHAR buffer[512] = {};
    DWORD size = sizeof(buffer) - sizeof(WCHAR);
    DWORD type = REG_NONE;
    status = RegQueryValueExW(key, u"SystemRoot", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
    RegCloseKey(key);
    if (status == ERROR_SUCCESS && (type != REG_SZ || platform::WideView(buffer).size() < 3)) {
        status = ERROR_BAD_FORMAT; // a system root is a drive path such as C:\WINNT
    }
    if (status == ERROR_SUCCESS) {
        m_systemRoot = platform::WideView(buffer);
    }
    return static_cast<DWORD>(status);
}

std::optional<std::u16string> DirectoryIds::Path(unsigned id) const {
    switch (id) {
    case 10:
        return m_systemRoot;
    case 11:
        return m_systemRoot + u"\\SYSTEM32";
    case 17:
        return m_systemRoot + u"\\INF";
    case 24:
    case 30:
        return m_systemRoot.substr(0, 2);
    default:
        return std::nullopt;
    }
}

} // namespace infengine
