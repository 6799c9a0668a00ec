/*
 * Sets up the WorkstationLab fixture. Its constructor picks three ports, writes the standard lab,
 * points this process's environment at that lab with no computer or account set, applies time
 * scale 0.1, and starts NODE1's ntnode. Members are destroyed in reverse order of declaration, so
 * the ntnodes stop before the variables are restored and before TempLab removes or keeps the
 * folder.
 */
#include "tests/lab/support/WorkstationLab.h"

#include "platform/clock/Clock.h"
#include "platform/lab/LabEnvironment.h"
#include "platform/registry/Registry.h"
#include "platform/win32/WinError.h"

namespace labtest {
namespace {

namespace env = platform::lab;

constexpr const char* kTimeScale = "0.1";
const WCHAR kServerParameters[] = u"SYSTEM\\CurrentControlSet\\Services\\LanmanServer\\Parameters";

} // namespace

// The comma operator writes the lab before its folder is put in the variable; this relies on m_lab
// and m_ports being declared before m_labVariable.
WorkstationLab::WorkstationLab()
    : m_ports(FreePorts(3)),
      m_labVariable(env::kLabVariable, (m_lab.WriteStandard(m_ports), m_lab.Folder().string())),
      m_computerVariable(env::kComputerVariable, std::nullopt),
      m_accountVariable(env::kAccountVariable, std::nullopt),
      m_timeScale(env::kTimeScaleVariable, kTimeScale), m_nodes(m_lab) {
    // This process uses the same scale that the variable passes on to the ntnodes.
    platform::SetTimeScale(std::stod(kTimeScale));
    m_nodes.Start("NODE1");
}

WorkstationLab::~WorkstationLab() {
    platform::SetTimeScale(1);
}

WorkstationLab::As::As(const TempLab& lab, std::optional<std::string> computer)
    : m_computer(env::kComputerVariable, computer),
      m_folder(env::kComputerDirVariable,
               computer ? std::optional((lab.Folder() / "state" / *computer).string()) : std::nullopt) {}

void WorkstationLab::SetNullSessionPipes(const WCHAR* computer, std::u16string_view names) {
    HKEY root = nullptr;
    // A failed ASSERT returns from this function only, not from the test.
    ASSERT_EQ(RegConnectRegistryW(computer, HKEY_LOCAL_MACHINE, &root), ERROR_SUCCESS);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(root, kServerParameters, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, u"NullSessionPipes", 0, REG_MULTI_SZ,
                             reinterpret_cast<const BYTE*>(names.data()),
                             static_cast<DWORD>(names.size() * sizeof(WCHAR))),
              ERROR_SUCCESS);
    RegCloseKey(key);
    RegCloseKey(root);
}

} // namespace labtest
