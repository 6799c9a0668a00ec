// ntlab and ntnode when things go wrong: a program on a computer's port, ntnodes that lost
// their state folder, a computer removed from network.toml while it runs, reset on a folder
// that is no lab, a corrupt state file, a host that is not this machine's, a misspelt fault,
// and the slips a new user makes on the command line. Every run has a time bound; after each
// test no process of the lab is left, and the folders around the lab are as they were.
#include "platform/files/UniqueFd.h"
#include "platform/lab/LabEnvironment.h"
#include "tests/lab/support/LabRuns.h"
#include "tests/lab/support/NodeProcesses.h"
#include "tests/lab/support/TempLab.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using labtest::NtlabRun;
using labtest::ProcessesOfLab;
using labtest::RunNtlab;

// A missing or unreadable file reads as an empty string, which the log checks below treat as
// having no such text.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A program that listens on a port and never answers what it is sent (as a web server waits
// for a request line).
class SilentListener {
public:
    // The socket is opened close-on-exec so the ntlab processes the test starts do not inherit it;
    // Listening reports whether both bind and listen succeeded, and nothing ever accepts, so
    // connections wait in the backlog of 16.
    explicit SilentListener(std::uint16_t port) {
        m_fd.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        // SO_REUSEADDR lets the bind succeed on a free port whose earlier connections are still in
        // TIME_WAIT.
        int reuse = 1;
        ::setsockopt(m_fd.Get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        m_listening = ::bind(m_fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                      ::listen(m_fd.Get(), 16) == 0;
    }
    // The listener alone owns its descriptor, so copies are forbidden.
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    bool Listening() const { return m_listening; }

private:
    platform::UniqueFd m_fd;
    bool m_listening = false;
};

class NtlabUnderFaults : public testing::Test {
protected:
    // Three free ports are taken for the standard lab, and the lab variable is unset for the test,
    // so ntlab finds the lab only through its arguments.
    NtlabUnderFaults() : m_ports(labtest::FreePorts(3)), m_noLab(platform::lab::kLabVariable, std::nullopt) {
        m_lab.WriteStandard(m_ports);
        // The outside folder is ntlab's working folder; its contents are recorded after one file
        // is written, so the destructor can show ntlab created or changed nothing there.
        m_outside.Write("untouched.txt", "the folder ntlab runs in, and a neighbour of the lab\n");
        m_before = labtest::FolderRecord(m_outside.Folder());
    }
    ~NtlabUnderFaults() override {
        // Stops the lab whatever the test left running, then requires that no process of the lab
        // remains and that the outside folder is unchanged.
        RunNtlab({"stop", m_lab.Folder().string()}, m_outside.Folder());
        EXPECT_EQ(ProcessesOfLab(m_lab.Folder()), std::vector<pid_t>{});
        EXPECT_EQ(labtest::FolderRecord(m_outside.Folder()), m_before);
    }

    // ntlab run in the folder outside the lab.
    NtlabRun Ntlab(const std::vector<std::string>& arguments) const {
        return RunNtlab(arguments, m_outside.Folder());
    }
    std::string Lab() const { return m_lab.Folder().string(); }
    // Removes a computer's section from network.toml: it finds the header followed by the
    // computer's name line, then the next newline followed by a bracket, and erases from the
    // header through that newline; with the header at 100 and that newline at 180, 81 characters
    // go and the next section starts at the start of a line.
    std::string NetworkWithout(const std::string& computer) const {
        std::string network = ReadText(m_lab.Folder() / "network.toml");
        std::size_t entry = network.find("[[computer]]\nname = \"" + computer + "\"");
        std::size_t next = network.find("\n[", entry + 1);
        return network.erase(entry, next - entry + 1);
    }

    std::vector<std::uint16_t> m_ports; // ADMINWS, NODE1, NODE2
    labtest::TempLab m_lab;
    labtest::TempLab m_outside;
    labtest::ScopedVariable m_noLab;
    std::map<std::string, std::string> m_before;
};

TEST_F(NtlabUnderFaults, AProgramOnAComputersPortFailsTheStartAtOnceAndHoldsNothingUp) {
    // The listener holds NODE1's port, m_ports[1], before ntlab starts anything.
    SilentListener other(m_ports[1]);
    ASSERT_TRUE(other.Listening());
    NtlabRun start = Ntlab({"start", Lab()});
    EXPECT_EQ(start.exitCode, 1) << start.output;
    EXPECT_NE(start.output.find("NODE1: port " + std::to_string(m_ports[1]) +
                                " on 127.0.0.1 is in use by another program"),
              std::string::npos)
        << start.output;
    // The whole start is abandoned: NODE1's log never reports serving, and no process of the lab
    // is left, not even those of the other computers.
    EXPECT_NE(start.output.find("start abandoned"), std::string::npos) << start.output;
    EXPECT_EQ(ReadText(m_lab.Folder() / "state/NODE1/ntnode.log").find("serves on"), std::string::npos);
    EXPECT_TRUE(ProcessesOfLab(m_lab.Folder()).empty()) << start.output;

    NtlabRun status = Ntlab({"status", Lab()});
    EXPECT_EQ(status.exitCode, 0) << status.output;
    EXPECT_NE(status.output.find("NODE1           127.0.0.1:" + std::to_string(m_ports[1]) + "       down"),
              std::string::npos)
        << status.output;
    EXPECT_EQ(Ntlab({"stop", Lab()}).exitCode, 0);
}

TEST_F(NtlabUnderFaults, NtnodesThatLostTheirStateFolderAreFoundNotBelieved) {
    ASSERT_EQ(Ntlab({"start", Lab()}).exitCode, 0);
    std::vector<pid_t> old = ProcessesOfLab(m_lab.Folder());
    // The standard lab has three computers, ADMINWS, NODE1 and NODE2, hence three ntnodes.
    ASSERT_EQ(old.size(), 3u);
    fs::remove_all(m_lab.Folder() / "state");

    // With the state folder gone the pid files are gone too; the start must still find the running
    // ntnodes, refuse with exit code 1, and neither report them up nor end or duplicate them.
    NtlabRun again = Ntlab({"start", Lab()});
    EXPECT_EQ(again.exitCode, 1) << again.output;
    EXPECT_NE(again.output.find("runs without its pid file"), std::string::npos) << again.output;
    EXPECT_EQ(again.output.find(" up (process"), std::string::npos) << again.output;
    EXPECT_EQ(ProcessesOfLab(m_lab.Folder()), old) << "the start ended the old ntnodes or added new ones";

    NtlabRun stop = Ntlab({"stop", Lab()});
    EXPECT_EQ(stop.exitCode, 0) << stop.output;
    for (const char* computer : {"ADMINWS", "NODE1", "NODE2"}) {
        // Each line pads the name to 15 characters before the status: NODE1, with 5 characters, is
        // followed by 10 spaces.
        EXPECT_NE(stop.output.find(std::string(computer) + std::string(15 - std::strlen(computer), ' ') +
                                   " stopped (its pid file was missing"),
                  std::string::npos)
            << stop.output;
    }
    EXPECT_TRUE(ProcessesOfLab(m_lab.Folder()).empty());
    // After the stop a fresh start succeeds, so nothing of the earlier run holds the ports.
    NtlabRun fresh = Ntlab({"start", Lab()});
    EXPECT_EQ(fresh.exitCode, 0) << fresh.output;
}

TEST_F(NtlabUnderFaults, AComputerRemovedFromTheLabWhileItRunsIsStillKnownToResetAndStop) {
    ASSERT_EQ(Ntlab({"start", Lab()}).exitCode, 0);
    // NODE2 keeps running but is no longer named in network.toml.
    m_lab.Write("network.toml", NetworkWithout("NODE2"));

    // Reset refuses while a computer runs, and NODE2's state survives the attempt.
    NtlabRun reset = Ntlab({"reset", Lab()});
    EXPECT_EQ(reset.exitCode, 1) << reset.output;
    EXPECT_NE(reset.output.find("is running"), std::string::npos) << reset.output;
    EXPECT_TRUE(fs::exists(m_lab.Folder() / "state/NODE2/registry.toml"));

    // The fabric's reservations beside the computers' state are not taken for a computer.
    fs::create_directories(m_lab.Folder() / "state/fabric.reservations");
    NtlabRun stop = Ntlab({"stop", Lab()});
    EXPECT_EQ(stop.exitCode, 0) << stop.output;
    // NODE2 is found through its state folder and stopped, while the fabric.reservations folder is
    // not mentioned at all.
    EXPECT_NE(stop.output.find("NODE2           stopped (not in network.toml, but it has state)"),
              std::string::npos)
        << stop.output;
    EXPECT_EQ(stop.output.find("fabric.reservations"), std::string::npos) << stop.output;
    EXPECT_TRUE(ProcessesOfLab(m_lab.Folder()).empty());
    // Once everything is stopped, reset clears NODE2's state as well, though network.toml no
    // longer names it.
    EXPECT_EQ(Ntlab({"reset", Lab()}).exitCode, 0);
    EXPECT_FALSE(fs::exists(m_lab.Folder() / "state/NODE2"));
}

struct ResetCase {
    const char* name;
    std::vector<std::string> arguments; // {lab} stands for the lab folder
    bool withNetwork;                   // the lab folder has its network.toml
    int exitCode;
    const char* said;
    std::vector<const char*> kept; // under the lab folder afterwards
    std::vector<const char*> gone;
};

class ResetOf : public NtlabUnderFaults, public testing::WithParamInterface<ResetCase> {};

TEST_P(ResetOf, DeletesOnlyWhatALabMade) {
    const ResetCase& test = GetParam();
    // A computer's state file and a file of the user are planted under state; a reset of a lab
    // deletes the first and must keep the second.
    m_lab.Write("state/NODE1/registry.toml", "");
    m_lab.Write("state/notes.txt", "a file the user put there\n");
    if (!test.withNetwork) {
        fs::remove(m_lab.Folder() / "network.toml");
    }
    std::vector<std::string> arguments;
    // The argument {lab} is replaced by the lab folder; every other argument is passed unchanged.
    for (const std::string& argument : test.arguments) {
        arguments.push_back(argument == "{lab}" ? Lab() : argument);
    }
    NtlabRun reset = Ntlab(arguments);
    EXPECT_EQ(reset.exitCode, test.exitCode) << reset.output;
    EXPECT_NE(reset.output.find(test.said), std::string::npos) << reset.output;
    for (const char* path : test.kept) {
        EXPECT_TRUE(fs::exists(m_lab.Folder() / path)) << path;
    }
    for (const char* path : test.gone) {
        EXPECT_FALSE(fs::exists(m_lab.Folder() / path)) << path;
    }
}

// Without network.toml nothing is deleted and ntlab exits with 2; a computer name given as the lab
// is refused the same way; a real lab loses state/NODE1 but keeps notes.txt.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResetOf,
    testing::Values(
        ResetCase{"a_folder_without_network_toml",
                  {"reset", "{lab}"},
                  false,
                  2,
                  "is not a lab (it has no network.toml); nothing deleted",
                  {"state/NODE1/registry.toml", "state/notes.txt"},
                  {}},
        ResetCase{"a_computer_name_for_a_lab", {"reset", "NODE1"}, true, 2, "is not a lab", {}, {}},
        ResetCase{
            "a_lab", {"reset", "{lab}"}, true, 0, "state cleared", {"state/notes.txt"}, {"state/NODE1"}}),
    [](const testing::TestParamInfo<ResetCase>& param) { return std::string(param.param.name); });

struct CorruptStateCase {
    const char* name;
    const char* file; // under state/NODE1
    const char* content;
    const char* said;
};

class CorruptState : public NtlabUnderFaults, public testing::WithParamInterface<CorruptStateCase> {};

TEST_P(CorruptState, IsNamedWithItsLineAndFieldAndNothingRuns) {
    const CorruptStateCase& test = GetParam();
    // The corrupt file is in place before the start, so NODE1's ntnode reads it while starting.
    m_lab.Write(std::string("state/NODE1/") + test.file, test.content);
    NtlabRun start = Ntlab({"start", Lab()});
    EXPECT_EQ(start.exitCode, 1) << start.output;
    // The ntnode ends with exit status 2 and ntlab with 1; the message gives the file under
    // state/NODE1 followed by line and field, as in :2: service[1].name.
    EXPECT_NE(start.output.find("ended at its start (exit status 2)"), std::string::npos) << start.output;
    EXPECT_NE(start.output.find(std::string("state/NODE1/") + test.file + test.said), std::string::npos)
        << start.output;
    EXPECT_TRUE(ProcessesOfLab(m_lab.Folder()).empty());
    // The failed start neither rewrites nor deletes the bad file.
    EXPECT_EQ(ReadText(m_lab.Folder() / "state/NODE1" / test.file), test.content) << "a bad file is kept";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CorruptState,
    testing::Values(CorruptStateCase{"service_name_a_number", "services.toml", "[[service]]\nname = 5\n",
                                     ":2: service[1].name: expected a string"},
                    CorruptStateCase{"registry_not_toml", "registry.toml", "[key\n", ":1: not valid TOML"},
                    CorruptStateCase{"shares_not_toml", "shares.toml", "name = \n", ":1: not valid TOML"},
                    CorruptStateCase{"event_log_not_toml", "eventlog.toml", "[[event]\n",
                                     ":1: not valid TOML"}),
    [](const testing::TestParamInfo<CorruptStateCase>& param) { return std::string(param.param.name); });

TEST_F(NtlabUnderFaults, AHostThatIsNotThisMachinesFailsTheStartWithWhy) {
    const std::string original = ReadText(m_lab.Folder() / "network.toml");
    // One address not on this machine and one name that cannot be resolved; each is tried in a
    // fresh copy of the original file.
    for (const char* host : {"10.255.255.1", "no-such-host.invalid"}) {
        std::string network = original;
        std::string port = "port = " + std::to_string(m_ports[1]);
        // A host line is put just before NODE1's port line: the port text is replaced by the host
        // line, a newline and the same port text.
        m_lab.Write("network.toml", network.replace(network.find(port), port.size(),
                                                    "host = \"" + std::string(host) + "\"\n" + port));
        NtlabRun start = Ntlab({"start", Lab()});
        EXPECT_EQ(start.exitCode, 1) << start.output;
        EXPECT_NE(start.output.find(std::string("NODE1: cannot listen on ") + host +
                                    ": not an address of this machine"),
                  std::string::npos)
            << start.output;
        EXPECT_EQ(start.output.find("serves on"), std::string::npos) << start.output;
        EXPECT_TRUE(ProcessesOfLab(m_lab.Folder()).empty());
    }
    m_lab.Write("network.toml", original); // the stop at the end then finds nobody to ask there
}

TEST_F(NtlabUnderFaults, InjectRefusesAnOperationThatDoesNotExist) {
    // The option --lab may come before or after the command; a misspelt operation exits with 2,
    // lists the existing ones, and writes no fault file.
    NtlabRun misspelt = Ntlab({"--lab", Lab(), "inject", "NODE1", "CopyFile", "5"});
    EXPECT_EQ(misspelt.exitCode, 2) << misspelt.output;
    EXPECT_NE(misspelt.output.find("no operation \"CopyFile\""), std::string::npos) << misspelt.output;
    EXPECT_NE(misspelt.output.find(" CopyFileW "), std::string::npos) << "the list of those that exist";
    EXPECT_FALSE(fs::exists(m_lab.Folder() / "state/NODE1/faults/CopyFile"));

    NtlabRun planned = Ntlab({"inject", "NODE1", "CopyFileW", "64", "--lab", Lab()});
    EXPECT_EQ(planned.exitCode, 0) << planned.output;
    // A planned fault is stored as its number and a newline under state/NODE1/faults, in a file
    // named after the operation.
    EXPECT_EQ(ReadText(m_lab.Folder() / "state/NODE1/faults/CopyFileW"), "64\n");
}

// The slips of a first session: each command line and what ntlab must say to it.
struct SlipCase {
    const char* name;
    std::vector<std::string> arguments; // {lab} stands for the lab folder
    int exitCode;
    const char* said;
};

class Slip : public NtlabUnderFaults, public testing::WithParamInterface<SlipCase> {};

TEST_P(Slip, IsAnsweredPlainly) {
    std::vector<std::string> arguments;
    for (const std::string& argument : GetParam().arguments) {
        arguments.push_back(argument == "{lab}" ? Lab() : argument);
    }
    NtlabRun run = Ntlab(arguments);
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.output;
    EXPECT_NE(run.output.find(GetParam().said), std::string::npos) << run.output;
}

// Mistakes of usage exit with 2; exec on a stopped lab exits with 0 while saying the computer is
// down; events name the lab they read.
INSTANTIATE_TEST_SUITE_P(
    Cases, Slip,
    testing::Values(
        SlipCase{"lab_option_without_a_value", {"status", "--lab"}, 2, "--lab wants a value"},
        SlipCase{"sc_on_a_computer_the_lab_lacks",
                 {"--lab", "{lab}", "sc", "NODE9", "query", "RPCSS"},
                 2,
                 "has no computer NODE9"},
        SlipCase{"exec_on_a_stopped_lab",
                 {"exec", "NODE1", "--lab", "{lab}", "--", "true"},
                 0,
                 "NODE1 is down (ntlab start)"},
        SlipCase{"a_lab_named_twice", {"--lab", "{lab}", "status", "/elsewhere"}, 2, "name two labs"},
        SlipCase{
            "events_of_another_lab_are_said_to_be", {"events", "NODE1", "--lab", "{lab}"}, 0, "ntlab: lab /"},
        SlipCase{"start_of_a_folder_without_network_toml", {"start", "NODE1"}, 2, "nothing started"}),
    [](const testing::TestParamInfo<SlipCase>& param) { return std::string(param.param.name); });

TEST_F(NtlabUnderFaults, StateThatCannotBeCreatedIsSaidToBe) {
    // A file occupies the path of the state folder, so the folder cannot be created and nothing is
    // started.
    m_lab.Write("state", "a file where the state folder goes\n");
    NtlabRun start = Ntlab({"start", Lab()});
    EXPECT_EQ(start.exitCode, 1) << start.output;
    EXPECT_NE(start.output.find("cannot create " + Lab() + "/state"), std::string::npos) << start.output;
    EXPECT_NE(start.output.find("nothing started"), std::string::npos) << start.output;
}

TEST_F(NtlabUnderFaults, EachStartHasANewNodeLog) {
    // Two full rounds of start and stop on the same lab.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(Ntlab({"start", Lab()}).exitCode, 0);
        ASSERT_EQ(Ntlab({"stop", Lab()}).exitCode, 0);
    }
    std::string log = ReadText(m_lab.Folder() / "state/NODE1/ntnode.log");
    // find and rfind agree only if serves on occurs at most once, so a log appended to across
    // starts fails this check.
    EXPECT_EQ(log.find("serves on"), log.rfind("serves on")) << log;
}

} // namespace
