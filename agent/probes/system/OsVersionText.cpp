/*
 * Builds procedure 3's version text from an OSVERSIONINFOW: a prefix chosen by platform id, then a
 * version field capped at kVersionFieldChars. It also tests a ProductSuite value's raw bytes for
 * the Enterprise string.
 */
#include "agent/probes/system/OsVersionText.h"

#include "platform/text/WideFormat.h"
#include "platform/text/WideString.h"

#include <cstring>

namespace agent::probes {
namespace {

const WCHAR* PlatformPrefix(DWORD platformId) {
    switch (platformId) {
    case VER_PLATFORM_WIN32s:
        return u"Windows 3.1, Version ";
    case VER_PLATFORM_WIN32_WINDOWS:
        return u"Windows 95, Version ";
    case VER_PLATFORM_WIN32_NT:
        return u"Windows NT, Version ";
    default:
        return u"ERROR: Unknown OS ";
    }
}

} // namespace

std::u16string OsVersionText(const OSVERSIONINFOW& info) {
    std::u16string servicePack(info.szCSDVersion, platform::BoundedLength(info.szCSDVersion, 128));
    std::u16string field = platform::FormatString(u"%d.%d, (Build %d:", info.dwMajorVersion,
                                                  info.dwMinorVersion, info.dwBuildNumber);
    // One place is kept for the ')': major 5, minor 0 and build 2195 give "5.0, (Build 2195:",
    // which is 17 characters, leaving 37 for the service pack.
    std::size_t room = kVersionFieldChars > field.size() + 1 ? kVersionFieldChars - field.size() - 1 : 0;
    field += servicePack.substr(0, room);
    field += u')';
    return PlatformPrefix(info.dwPlatformId) + field.substr(0, kVersionFieldChars);
}

bool IsEnterpriseSuite(const BYTE* data, DWORD size) {
    static constexpr char16_t kEnterprise[] = u"Enterprise";
    constexpr DWORD kBytes = sizeof(kEnterprise); // with its NUL
    // kBytes is 22. A value under 20 bytes is refused, a value of 20 or 21 bytes is compared on
    // the word alone, and a value of 22 or more must also match the NUL.
    if (size < kBytes - sizeof(WCHAR)) {
        return false;
    }
    // "Enterprise" followed by its NUL, or ending exactly where the data ends.
    std::size_t compared = size < kBytes ? kBytes - sizeof(WCHAR) : kBytes;
    return std::memcmp(data, kEnterprise, compared) == 0;
}

} // namespace agent::probes
