/*
 * Adds a pipe name to, and removes it from, the REG_MULTI_SZ value "NullSessionPipes" under the
 * LanmanServer parameters key. Add reads the list into a buffer shrunk by the name's size, puts
 * the name first only when no entry already matches it ignoring case, and records in m_added
 * whether it wrote. Remove acts only on that flag, so a name that was listed before Add stays.
 * Each method opens the key on its own.
 */
#include "agent/coordination/NullSessionRegistration.h"

#include "platform/registry/Registry.h"
#include "platform/registry/RegistryData.h"
#include "platform/text/AsciiCase.h"
#include "platform/win32/WinError.h"

#include <algorithm>
#include <vector>

namespace agent::coordination {
namespace {

const WCHAR kServerParameters[] = u"SYSTEM\\CurrentControlSet\\Services\\LanmanServer\\Parameters";
const WCHAR kNullSessionPipes[] = u"NullSessionPipes";
constexpr DWORD kValueCapacity = 512; // bytes

// The server's parameters key, opened for reading and writing.
LSTATUS OpenServerParameters(platform::UniqueRegistryKey& key) {
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, kServerParameters, 0, KEY_ALL_ACCESS, key.Receive());
}

// `size` goes in as the buffer's capacity and comes back as the value's size; on any error,
// including a value larger than `capacity`, `strings` is left untouched.
LSTATUS ReadStrings(HKEY key, DWORD capacity, std::vector<std::u16string>& strings) {
    std::vector<BYTE> image(capacity);
    DWORD type = 0;
    DWORD size = capacity;
    LSTATUS status = RegQueryValueExW(key, kNullSessionPipes, nullptr, &type, image.data(), &size);
    if (status == ERROR_SUCCESS) {
        // The min keeps the parse within the bytes actually allocated, even if a larger size were
        // reported.
        image.resize(std::min(size, capacity));
        strings = platform::MultiStrings(image);
    }
    return status;
}

LSTATUS WriteStrings(HKEY key, const std::vector<std::u16string>& strings) {
    const std::vector<BYTE> image = platform::MultiStringData(strings);
    return RegSetValueExW(key, kNullSessionPipes, 0, REG_MULTI_SZ, image.data(),
                          static_cast<DWORD>(image.size()));
}

auto FindName(std::vector<std::u16string>& strings, const std::u16string& name) {
    return std::find_if(strings.begin(), strings.end(),
                        [&](const std::u16string& text) { return platform::EqualsIgnoreCase(text, name); });
}

} // namespace

DWORD NullSessionRegistration::Add() {
    platform::UniqueRegistryKey key;
    LSTATUS status = OpenServerParameters(key);
    if (status != ERROR_SUCCESS) {
        return static_cast<DWORD>(status);
    }
    // For example, a 20-character name takes 40 bytes, so the current list must fit 512 - 2 - 40 =
    // 470 bytes; the extra 2 bytes leave room for the name's NUL.
    const DWORD room = 2 * static_cast<DWORD>(m_pipeName.size());
    // A name that cannot fit even with an empty list is refused before the value is read.
    if (room + 2 > kValueCapacity) {
        return ERROR_MORE_DATA;
    }
    std::vector<std::u16string> strings;
    status = ReadStrings(key.Get(), kValueCapacity - 2 - room, strings);
    if (status != ERROR_SUCCESS) {
        return static_cast<DWORD>(status);
    }
    // When the name is already listed, m_added stays false, so Remove will leave that entry in
    // place.
    if (FindName(strings, m_pipeName) != strings.end()) {
        return ERROR_SUCCESS;
    }
    strings.insert(strings.begin(), m_pipeName);
    status = WriteStrings(key.Get(), strings);
    m_added = status == ERROR_SUCCESS;
    return static_cast<DWORD>(status);
}

void NullSessionRegistration::Remove() {
    if (!m_added) {
        return;
    }
    // The flag is cleared first, so a later call, such as the destructor's, does nothing even if
    // the key cannot be opened now.
    m_added = false;
    platform::UniqueRegistryKey key;
    std::vector<std::u16string> strings;
    if (OpenServerParameters(key) != ERROR_SUCCESS ||
        ReadStrings(key.Get(), kValueCapacity, strings) != ERROR_SUCCESS) {
        return;
    }
    auto added = FindName(strings, m_pipeName);
    if (added != strings.end()) {
        strings.erase(added);
        WriteStrings(key.Get(), strings);
    }
}

} // namespace agent::coordination
