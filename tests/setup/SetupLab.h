#pragma once
// The installer's lab fixture: a temporary lab whose workstation ADMINWS runs its ntnode, this
// test process acting as a process of the workstation, and an installation folder ("media")
// holding setup, its engine, the product's INF script and stand-ins for the files it installs.
#include "tests/lab/support/NodeProcesses.h"
#include "tests/lab/support/TempLab.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace setuptest {

class SetupLab : public testing::Test {
protected:
    SetupLab();

    // Starts the workstation; `profile` replaces its machine.toml when given.
    void StartWorkstation(const std::optional<std::string>& profile = std::nullopt);

    // Lays out the media folder (again): the programs, `script` as vtarn.inf (the product's own
    // by default) and the product's files.
    void WriteMedia(const std::optional<std::string>& script = std::nullopt);

    // Runs the media's setup with `arguments` (already quoted for the shell): its exit code.
    int RunSetupProgram(const std::string& arguments);

    // The Linux path of `ntPath` on the workstation's drive C ("Program Files\...").
    std::filesystem::path OnDriveC(const std::string& relative) const;

    // Every entry of the workstation's drives, and its registry as stored, to compare before and
    // after.
    std::vector<std::string> DriveEntries() const;
    std::string RegistryImage() const;

    static bool KeyExists(const char16_t* key);

    // A folder with a blank in its name, as installation folders often have.
    std::filesystem::path Media() const { return m_lab.Folder() / "setup media"; }
    std::filesystem::path Workstation() const { return m_lab.Folder() / "state" / "ADMINWS"; }

    labtest::TempLab m_lab;
    std::vector<std::uint16_t> m_ports;
    labtest::ScopedVariable m_labVariable;
    labtest::ScopedVariable m_computer;
    labtest::ScopedVariable m_computerFolder;
    labtest::ScopedVariable m_account;
    labtest::ScopedVariable m_timeScale;
    labtest::NodeProcesses m_nodes;
    std::string m_lastOutput;
};

// The product's INF script from the source tree, with `from` replaced by `to` (a script that
// differs from it in one place).
std::string ProductScript(const std::string& from = "", const std::string& to = "");

} // namespace setuptest
