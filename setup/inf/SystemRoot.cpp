/*
 * Opens the CurrentVersion key for query and reads SystemRoot into a zero-filled buffer whose size
 * the caller chooses. Only a REG_SZ that looks like a drive path is accepted into `out`.
 */
#include "setup/inf/SystemRoot.h"

#include "platform/registry/Registry.h"
#include "platform/text/Utf16.h"
#include "platform/win32/WinError.h"

namespace inf {

DWORD ReadSystemRoot(DWORD capacityBytes, std::u16string& out) {
    platform::UniqueRegistryKey key;
    LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0,
                                   KEY_QUERY_VALUE, key.Receive());
    if (status != ERROR_SUCCESS) {
        return static_cast<DWORD>(status);
    }
    std::u16string buffer(capacityBytes / sizeof(WCHAR), u'\0');
    // The last unit is never written, so the view below always ends at a NUL even when the stored
    // value has none.
    DWORD size = capacityBytes - sizeof(WCHAR); // room for a closing NUL the value may lack
    DWORD type = REG_NONE;
    status = RegQueryValueExW(key.Get(), u"SystemRoot", nullptr, &type,
                              reinterpret_cast<LPBYTE>(buffer.data()), &size);
    key.Reset();
    std::u16string_view root = platform::WideView(buffer.c_str());
    // C:\WINNT passes, while C: or a value of another type gives ERROR_BAD_FORMAT. A value too
    // large for the buffer keeps the registry's error.
    if (status == ERROR_SUCCESS && (type != REG_SZ || root.size() < 3 || root[1] != u':')) {
        status = ERROR_BAD_FORMAT;
    }
    if (status == ERROR_SUCCESS) {
        out = root;
    }
    return static_cast<DWORD>(status);
}

} // namespace inf
