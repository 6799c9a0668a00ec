// GetVersionExW reads the version record of the computer the process runs on.
#include "platform/version/Version.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"
#include "tests/lab/support/WorkstationLab.h"

#include <gtest/gtest.h>

namespace {

class VersionRecord : public labtest::WorkstationLab {};

TEST_F(VersionRecord, IsTheComputersOwn) {
    As node1(m_lab, "NODE1");
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    ASSERT_TRUE(GetVersionExW(&version)) << GetLastError();
    EXPECT_EQ(version.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(version.dwMajorVersion, 4u);
    EXPECT_EQ(version.dwMinorVersion, 0u);
    EXPECT_EQ(version.dwBuildNumber, 1381u);
    EXPECT_EQ(std::u16string(version.szCSDVersion), u"Service Pack 6");

    version.dwOSVersionInfoSize = sizeof(version) - 1;
    EXPECT_FALSE(GetVersionExW(&version));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(GetVersionExW(nullptr));
}

} // namespace
