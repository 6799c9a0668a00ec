#pragma once
// A lab in a temporary folder for one test: network.toml and machine.toml files written from
// text, removed again at the end; kept when the test failed, with the tail of every log of
// the lab (its computers' ntnode.log ...) printed.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace labtest {

class TempLab {
public:
    TempLab();
    ~TempLab();
    TempLab(const TempLab&) = delete;
    TempLab& operator=(const TempLab&) = delete;

    const std::filesystem::path& Folder() const { return m_folder; }
    void Write(const std::string& relativePath, const std::string& content) const;

    // A two-computer lab (NODE1, NODE2 and the workstation ADMINWS) on the given ports:
    // Administrator administers all three, Operator nothing.
    void WriteStandard(const std::vector<std::uint16_t>& ports) const;

    // A lab that is the lab in `source` (labs/default, a scenario) with its computers on free
    // ports: every TOML file of it is here as a file `based_on` the original, other files are
    // copied, and network.toml lists the computers anew with their ports.
    void WriteBasedOn(const std::filesystem::path& source) const;

    // A lab of the computers `profiles` names (each with its machine.toml), members of TARNDOM,
    // and the workstation ADMINWS, on `ports` (one a computer, then the workstation's):
    // Administrator administers them all.
    void WriteComputers(const std::map<std::string, std::string>& profiles,
                        const std::vector<std::uint16_t>& ports) const;

private:
    void ReportLogs() const;

    std::filesystem::path m_folder;
};

// Free TCP ports on 127.0.0.1 (bound and released at once).
std::vector<std::uint16_t> FreePorts(std::size_t count);

} // namespace labtest
