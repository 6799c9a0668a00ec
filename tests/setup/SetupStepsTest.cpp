// The installer's decisions that need no lab: its switches, the systems it accepts, the
// language of its texts.
#include "setup/installer/SetupSwitches.h"
#include "setup/installer/SetupTexts.h"
#include "setup/installer/VersionCheck.h"
#include "tests/lab/support/NodeProcesses.h"

#include <gtest/gtest.h>

namespace {

using setup::SetupLanguage;

// A switch is only a whole argument spelt exactly "/silent" or "/u", in lower case and in any
// order. Prefixes, longer words, paths ending in a switch, "=value" and upper case are all plain
// arguments.
TEST(SetupSwitches, OnlyWholeArgumentsSpeltExactlyAreSwitches) {
    struct Case {
        std::vector<std::string> arguments;
        bool silent;
        bool uninstall;
    };
    const Case cases[] = {
        {{}, false, false},
        {{"/silent"}, true, false},
        {{"/u"}, false, true},
        {{"/u", "/silent"}, true, true},
        {{"/usr/x"}, false, false},
        {{"/unattended"}, false, false},
        {{"C:\\setup\\/u"}, false, false},
        {{"x/silent"}, false, false},
        {{"/silent=1"}, false, false},
        {{"/SILENT", "/U"}, false, false},
    };
    for (const Case& c : cases) {
        setup::SetupSwitches switches = setup::ParseSetupSwitches(c.arguments);
        EXPECT_EQ(switches.silent, c.silent) << testing::PrintToString(c.arguments);
        EXPECT_EQ(switches.uninstall, c.uninstall) << testing::PrintToString(c.arguments);
    }
}

// The platform and the version both count. Windows-platform 4.0, NT 3.51, NT 4.0 and NT 5.0 pass.
// NT 3.50 and 3.10 fail, and Win32s fails even at 3.51.
TEST(VersionCheck, AcceptsWindows95NT351AndNT4OrLater) {
    struct Case {
        DWORD platform, major, minor;
        bool accepted;
    };
    const Case cases[] = {
        {VER_PLATFORM_WIN32_WINDOWS, 4, 0, true}, {VER_PLATFORM_WIN32_NT, 3, 51, true},
        {VER_PLATFORM_WIN32_NT, 3, 50, false},    {VER_PLATFORM_WIN32_NT, 3, 10, false},
        {VER_PLATFORM_WIN32_NT, 4, 0, true},      {VER_PLATFORM_WIN32_NT, 5, 0, true},
        {VER_PLATFORM_WIN32s, 3, 51, false},
    };
    for (const Case& c : cases) {
        // Every other field, including the structure size, stays zero. Only the platform and the
        // two version numbers differ from case to case.
        OSVERSIONINFOW version{};
        version.dwPlatformId = c.platform;
        version.dwMajorVersion = c.major;
        version.dwMinorVersion = c.minor;
        EXPECT_EQ(setup::IsVersionAccepted(version), c.accepted)
            << c.platform << " " << c.major << "." << c.minor;
    }
}

TEST(SetupTexts, TheLocaleChoosesTheLanguage) {
    struct Case {
        std::optional<std::string> all, messages, lang;
        SetupLanguage language;
    };
    // The cases show the order of the variables. LC_ALL wins over LANG, since "C" gives English
    // even with a Japanese LANG. LC_MESSAGES wins over LANG. With nothing set, the result is
    // English.
    const Case cases[] = {
        {std::nullopt, std::nullopt, "ja_JP.UTF-8", SetupLanguage::Japanese},
        {std::nullopt, std::nullopt, "en_US.UTF-8", SetupLanguage::English},
        {std::nullopt, std::nullopt, std::nullopt, SetupLanguage::English},
        {"C", std::nullopt, "ja_JP.UTF-8", SetupLanguage::English},
        {std::nullopt, "ja_JP.UTF-8", "en_GB.UTF-8", SetupLanguage::Japanese},
    };
    for (const Case& c : cases) {
        // A nullopt leaves that variable unset for the case. The scoped objects restore the
        // environment when each loop pass ends.
        labtest::ScopedVariable all("LC_ALL", c.all);
        labtest::ScopedVariable messages("LC_MESSAGES", c.messages);
        labtest::ScopedVariable lang("LANG", c.lang);
        EXPECT_EQ(setup::LanguageFromLocale(), c.language) << c.lang.value_or("(no LANG)");
    }
    // One text number gives each language's own wording for the same message.
    EXPECT_EQ(setup::SetupText(SetupLanguage::English, 606), u"Installation failed.");
    EXPECT_EQ(setup::SetupText(SetupLanguage::Japanese, 606), u"インストールに失敗しました。");
}

} // namespace
