/*
 * Builds the installer's lab: its constructor writes a standard lab on three free ports and
 * exports the variables that make this process and its children act as workstation ADMINWS, with a
 * scaled clock. Tests then call StartWorkstation, then WriteMedia to lay out the setup folder,
 * then RunSetupProgram, and compare drives and registry through DriveEntries, RegistryImage and
 * KeyExists. ProductScript reads the INF script from the source tree and lets a test change one
 * place in it. The environment variables are held by ScopedVariable members for the fixture's
 * lifetime.
 */
#include "tests/setup/SetupLab.h"

#include "platform/clock/Clock.h"
#include "platform/lab/LabEnvironment.h"
#include "platform/registry/Registry.h"
#include "platform/win32/WinError.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace setuptest {
namespace {

namespace env = platform::lab;
namespace fs = std::filesystem;

// Used both for the exported variable and for this process's own clock, so child processes and the
// test share one time scale.
constexpr const char* kTimeScale = "0.1";

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::string ProductScript(const std::string& from, const std::string& to) {
    std::string script = ReadFile(fs::path(TARN_SOURCE_DIR) / "setup" / "vtarn.inf");
    if (!from.empty()) {
        // Only the first occurrence is replaced; a from that is not found records a test failure
        // and leaves the script unchanged.
        std::size_t at = script.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) {
            script.replace(at, from.size(), to);
        }
    }
    return script;
}

// Members initialise in declaration order: m_lab and m_ports come before m_labVariable, which
// writes the standard lab (through the comma operator) before taking its folder for the variable.
SetupLab::SetupLab()
    : m_ports(labtest::FreePorts(3)),
      m_labVariable(env::kLabVariable, (m_lab.WriteStandard(m_ports), m_lab.Folder().string())),
      m_computer(env::kComputerVariable, "ADMINWS"),
      m_computerFolder(env::kComputerDirVariable, (m_lab.Folder() / "state" / "ADMINWS").string()),
      m_account(env::kAccountVariable, std::nullopt), m_timeScale(env::kTimeScaleVariable, kTimeScale),
      m_nodes(m_lab) {
    platform::SetTimeScale(std::stod(kTimeScale));
}

void SetupLab::StartWorkstation(const std::optional<std::string>& profile) {
    if (profile) {
        m_lab.Write("ADMINWS/machine.toml", *profile);
    }
    m_nodes.Start("ADMINWS");
}

void SetupLab::WriteMedia(const std::optional<std::string>& script) {
    std::error_code ignored;
    // The error code is ignored because the folder is missing on the first call; clearing it
    // matters, since copy_file without options fails when the target exists.
    fs::remove_all(Media(), ignored);
    fs::create_directories(Media());
    for (const char* program : {"setup", "rundll32"}) {
        fs::copy_file(labtest::Program(program), Media() / program);
    }
    m_lab.Write("setup media/vtarn.inf", script.value_or(ProductScript()));
    fs::copy_file(fs::path(TARN_SOURCE_DIR) / "setup" / "Veltra Tarn.url", Media() / "Veltra Tarn.url");
    m_lab.Write("setup media/vtarn", "the console\n");
    m_lab.Write("setup media/VtarnSvc.exe", "the agent\n");
    m_lab.Write("setup media/vtarn.hlp", "the help file\n");
}

int SetupLab::RunSetupProgram(const std::string& arguments) {
    // The path is single-quoted for the shell because the media folder's name has a blank.
    auto [output, status] = labtest::RunCommand("'" + (Media() / "setup").string() + "' " + arguments);
    m_lastOutput = output;
    return status;
}

fs::path SetupLab::OnDriveC(const std::string& relative) const {
    return Workstation() / "drives" / "C" / relative;
}

std::vector<std::string> SetupLab::DriveEntries() const {
    std::vector<std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Workstation() / "drives")) {
        entries.push_back(entry.path().string());
    }
    // Sorted so that two snapshots compare equal whatever order the directory walk yields.
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::string SetupLab::RegistryImage() const {
    return ReadFile(Workstation() / "registry.toml");
}

bool SetupLab::KeyExists(const char16_t* key) {
    HKEY handle = nullptr;
    LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_QUERY_VALUE, &handle);
    // The handle is closed only when the open succeeded; any error counts as the key not existing.
    if (status == ERROR_SUCCESS) {
        RegCloseKey(handle);
    }
    return status == ERROR_SUCCESS;
}

} // namespace setuptest
