/*
 * Each TempLab owns one unique folder made by mkdtemp, and its writers fill it with network.toml
 * and per-computer machine.toml text, all through Write. The destructor removes the folder, unless
 * the running gtest test has failed; then it keeps the folder and prints the tail of each log.
 * FreePorts supplies the ports that the writers put in network.toml.
 */
#include "tests/lab/support/TempLab.h"

#include "ntsim/lab/TomlText.h"
#include "platform/files/UniqueFd.h"
#include "platform/lab/LabNetwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <deque>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace labtest {
namespace {

constexpr std::size_t kLogTailLines = 20;

} // namespace

TempLab::TempLab() {
    // mkdtemp replaces the XXXXXX in place, so afterwards `pattern` holds the created folder's
    // name.
    std::string pattern = (std::filesystem::temp_directory_path() / "tarn-lab-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    m_folder = pattern;
}

TempLab::~TempLab() {
    // Outside a running test, current_test_info is null, so the folder is always removed there;
    // HasFailure counts only the current test's failures.
    if (testing::UnitTest::GetInstance()->current_test_info() != nullptr && testing::Test::HasFailure()) {
        ReportLogs();
        return; // kept for a look at what the lab's computers did
    }
    std::error_code error;
    std::filesystem::remove_all(m_folder, error);
}

void TempLab::ReportLogs() const {
    std::fprintf(stderr, "The test failed; its lab is kept in %s\n", m_folder.c_str());
    std::vector<std::filesystem::path> logs;
    std::error_code error;
    for (auto entry = std::filesystem::recursive_directory_iterator(m_folder, error);
         entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
        // Depth 0 to 2 takes logs at the top, in a computer's folder, or one level below that,
        // such as <lab>/state/NODE1/x.log.
        if (entry->path().extension() == ".log" && entry.depth() <= 2) {
            logs.push_back(entry->path());
        }
    }
    // Sorted so that logs print in the same order on every run.
    std::sort(logs.begin(), logs.end());
    for (const std::filesystem::path& log : logs) {
        std::ifstream in(log);
        std::deque<std::string> tail;
        for (std::string line; std::getline(in, line);) {
            tail.push_back(line);
            if (tail.size() > kLogTailLines) {
                tail.pop_front();
            }
        }
        std::fprintf(stderr, "--- the last lines of %s:\n", log.c_str());
        for (const std::string& line : tail) {
            std::fprintf(stderr, "    %s\n", line.c_str());
        }
    }
}

void TempLab::Write(const std::string& relativePath, const std::string& content) const {
    std::filesystem::path file = m_folder / relativePath;
    // Missing folders are made first; an existing file is overwritten.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::trunc) << content;
}

void TempLab::WriteStandard(const std::vector<std::uint16_t>& ports) const {
    std::string network = R"([[domain]]
name = "TARNDOM"

[[segment]]
name = "public"
)";
    const char* names[] = {"ADMINWS", "NODE1", "NODE2"};
    // ADMINWS gets ports[0], NODE1 ports[1] and NODE2 ports[2]; at() throws when fewer than three
    // ports are given. Each of the three gets the same one-adapter machine.toml.
    for (std::size_t i = 0; i < 3; ++i) {
        network += "\n[[computer]]\nname = \"" + std::string(names[i]) +
                   "\"\ndomain = \"TARNDOM\"\nport = " + std::to_string(ports.at(i)) + "\n";
        Write(std::string(names[i]) + "/machine.toml",
              "[[adapter]]\nname = \"El90x1\"\nsegment = \"public\"\n");
    }
    network += R"(
[[account]]
name = "Administrator"
domain = "TARNDOM"
password = "right"
administers = ["NODE1", "NODE2", "ADMINWS"]

[[account]]
name = "Operator"
password = "operator"

[workstation]
computer = "ADMINWS"
account = "Administrator"
)";
    Write("network.toml", network);
}

void TempLab::WriteBasedOn(const std::filesystem::path& source) const {
    namespace fs = std::filesystem;
    const fs::path origin = fs::absolute(source).lexically_normal();
    for (auto entry = fs::recursive_directory_iterator(origin); entry != fs::recursive_directory_iterator();
         ++entry) {
        const fs::path relative = entry->path().lexically_relative(origin);
        if (relative == "state") {
            // The whole top-level state folder is skipped.
            entry.disable_recursion_pending(); // what the source's own computers changed
            continue;
        }
        if (!entry->is_regular_file()) {
            continue;
        }
        // Each TOML file except network.toml becomes a one-line file based_on the original's
        // absolute path; other regular files are copied, and network.toml is written after the
        // loop.
        if (relative.extension() == ".toml" && relative != "network.toml") {
            Write(relative.string(), "based_on = " + ntsim::lab::TomlQuote(entry->path().string()) + "\n");
        } else if (relative != "network.toml") {
            fs::create_directories((m_folder / relative).parent_path());
            fs::copy_file(entry->path(), m_folder / relative, fs::copy_options::overwrite_existing);
        }
    }
    const platform::lab::LabNetwork network = platform::lab::LoadLabNetwork(origin / "network.toml");
    // One port for each computer, in the order the source's network.toml lists them.
    const std::vector<std::uint16_t> ports = FreePorts(network.computers.size());
    std::string text = "based_on = " + ntsim::lab::TomlQuote((origin / "network.toml").string()) + "\n";
    for (std::size_t i = 0; i < network.computers.size(); ++i) {
        const platform::lab::ComputerDef& computer = network.computers[i];
        text += "\n[[computer]]\nname = " + ntsim::lab::TomlQuote(computer.name) +
                "\ndomain = " + ntsim::lab::TomlQuote(computer.domain) +
                "\nport = " + std::to_string(ports[i]) + "\n";
    }
    Write("network.toml", text);
}

void TempLab::WriteComputers(const std::map<std::string, std::string>& profiles,
                             const std::vector<std::uint16_t>& ports) const {
    std::string network = "[[domain]]\nname = \"TARNDOM\"\n";
    std::string administers;
    std::size_t next = 0;
    // std::map walks names in sorted order, so ports go by name: with profiles "NODEB" and
    // "NODEA", NODEA gets ports[0], NODEB ports[1] and ADMINWS ports[2]. `ports` needs one entry
    // more than `profiles`.
    for (const auto& [name, profile] : profiles) {
        network += "\n[[computer]]\nname = \"" + name +
                   "\"\ndomain = \"TARNDOM\"\nport = " + std::to_string(ports.at(next++)) + "\n";
        // Each name is followed by ", ", and the list is closed by "ADMINWS" below.
        administers += "\"" + name + "\", ";
        Write(name + "/machine.toml", profile);
    }
    network +=
        "\n[[computer]]\nname = \"ADMINWS\"\ndomain = \"TARNDOM\"\nport = " + std::to_string(ports.at(next)) +
        "\n\n[[account]]\nname = \"Administrator\"\ndomain = \"TARNDOM\"\npassword = \"right\"\n"
        "administers = [" +
        administers + "\"ADMINWS\"]\n\n[workstation]\ncomputer = \"ADMINWS\"\naccount = \"Administrator\"\n";
    Write("network.toml", network);
    Write("ADMINWS/machine.toml", "");
}

std::vector<std::uint16_t> FreePorts(std::size_t count) {
    std::vector<platform::UniqueFd> sockets;
    std::vector<std::uint16_t> ports;
    for (std::size_t i = 0; i < count; ++i) {
        // The port in `address` is zero, so bind lets the kernel pick a free one, and getsockname
        // reads back which.
        platform::UniqueFd fd(::socket(AF_INET, SOCK_STREAM, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&address), &length);
        ports.push_back(ntohs(address.sin_port));
        // Every socket is closed when `sockets` goes out of scope at the return.
        sockets.push_back(std::move(fd)); // kept open until all are chosen, so that none repeats
    }
    return ports;
}

} // namespace labtest
