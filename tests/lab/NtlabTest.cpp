// ntlab as a user runs it: start, status and stop of a lab made in a temporary folder, stop
// leaving no process of the lab behind (also when an ntnode died and left a process running),
// a bad lab file starting nothing, and the default lab of the source tree.
#include "ntsim/node/core/ProcessBook.h"
#include "platform/files/UniqueFd.h"
#include "platform/lab/LabEnvironment.h"
#include "tests/lab/support/LabRuns.h"
#include "tests/lab/support/NodeProcesses.h"
#include "tests/lab/support/TempLab.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using labtest::NtlabRun;
using labtest::ProcessesOfLab;
using labtest::RunNtlab;

// Each test gets a fresh temporary lab written in its standard form, with three free ports for the
// three computers the tests expect: NODE1, NODE2 and ADMINWS.
class NtlabCommands : public testing::Test {
protected:
    // m_lab is declared before m_noLab, so it is built first. m_noLab holds the lab variable at no
    // value while the test runs, so ntlab only uses the folder the test names on its command line.
    NtlabCommands() : m_noLab(platform::lab::kLabVariable, std::nullopt) {
        m_lab.WriteStandard(labtest::FreePorts(3));
    }
    // Stopping in the destructor brings the lab down even when an assertion ends a test early. A
    // stop of a lab that is not running only reports "was not running", as the first test checks.
    ~NtlabCommands() override { RunNtlab({"stop", m_lab.Folder().string()}); }

    labtest::TempLab m_lab;
    labtest::ScopedVariable m_noLab;
};

// The full user cycle. A second start must be a no-op, and stop must leave ProcessesOfLab empty.
TEST_F(NtlabCommands, StartStatusStopLeaveNoProcessBehind) {
    NtlabRun start = RunNtlab({"start", m_lab.Folder().string()});
    ASSERT_EQ(start.exitCode, 0) << start.output;
    for (const char* computer : {"NODE1", "NODE2", "ADMINWS"}) {
        EXPECT_NE(start.output.find(computer), std::string::npos) << start.output;
    }
    // One process per computer of the lab: three.
    EXPECT_EQ(ProcessesOfLab(m_lab.Folder()).size(), 3u);

    // Starting a lab that is up again exits 0, says "already up" and adds no process.
    NtlabRun again = RunNtlab({"start", m_lab.Folder().string()});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_NE(again.output.find("already up"), std::string::npos) << again.output;
    EXPECT_EQ(ProcessesOfLab(m_lab.Folder()).size(), 3u);

    NtlabRun status = RunNtlab({"status", m_lab.Folder().string()});
    ASSERT_EQ(status.exitCode, 0) << status.output;
    EXPECT_NE(status.output.find("NODE1"), std::string::npos);
    // The status lists NODE1's ADMIN$ share with its path, and no computer may be shown as down.
    EXPECT_NE(status.output.find("ADMIN$ C:\\WINNT"), std::string::npos) << status.output;
    EXPECT_EQ(status.output.find("down"), std::string::npos) << status.output;

    // The --json flag is accepted after the folder here and before it in the later status call.
    NtlabRun json = RunNtlab({"status", m_lab.Folder().string(), "--json"});
    ASSERT_EQ(json.exitCode, 0);
    EXPECT_NE(json.output.find("\"computers\""), std::string::npos) << json.output;
    EXPECT_NE(json.output.find("\"up\" : true"), std::string::npos) << json.output;
    EXPECT_NE(json.output.find("\"shares\""), std::string::npos) << json.output;

    NtlabRun stop = RunNtlab({"stop", m_lab.Folder().string()});
    ASSERT_EQ(stop.exitCode, 0) << stop.output;
    EXPECT_TRUE(ProcessesOfLab(m_lab.Folder()).empty());
    NtlabRun down = RunNtlab({"status", "--json", m_lab.Folder().string()});
    EXPECT_EQ(down.output.find("\"up\" : true"), std::string::npos) << down.output;
    // A second stop finds nothing to end and says so.
    EXPECT_NE(RunNtlab({"stop", m_lab.Folder().string()}).output.find("was not running"), std::string::npos);
}

TEST_F(NtlabCommands, StopCopesWithANodeThatDiedAndStopsWhatItLeftRunning) {
    ASSERT_EQ(RunNtlab({"start", m_lab.Folder().string()}).exitCode, 0);
    // A process NODE1 started, in a group of its own as service processes are.
    pid_t orphan = ::fork();
    if (orphan == 0) {
        ::setpgid(0, 0);
        std::string lab = fs::weakly_canonical(m_lab.Folder()).string();
        ::setenv(platform::lab::kLabVariable, lab.c_str(), 1);
        ::execlp("sleep", "sleep", "600", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Track writes the orphan into NODE1's process book, which is how stop can find it after
    // NODE1's ntnode is gone.
    ntsim::node::ProcessBook book(m_lab.Folder() / "state/NODE1/processes");
    // Polls for up to 200 × 10 ms = 2 s.
    for (int attempt = 0; attempt < 200 && ProcessesOfLab(m_lab.Folder()).size() < 4; ++attempt) {
        ::usleep(10000); // until the child has exec'd with the lab's environment
    }
    ASSERT_TRUE(book.Track(orphan, "sleep"));

    // SIGKILL gives ntnode no chance to end its own processes, which leaves the sleep running. The
    // loop then waits up to 2 s for ntnode to be gone.
    std::optional<ntsim::node::ProcessRecord> node1 =
        ntsim::node::ReadProcessRecord(m_lab.Folder() / "state/NODE1/ntnode.pid");
    ASSERT_TRUE(node1);
    ::kill(node1->pid, SIGKILL);
    for (int attempt = 0; attempt < 200 && ntsim::node::IsRunning(*node1); ++attempt) {
        ::usleep(10000);
    }

    // Stop must report that NODE1 "had ended" and still end the orphan. waitpid reaps it as this
    // process's child, and WIFSIGNALED shows a signal ended it rather than sleep's 600 s running
    // out.
    NtlabRun stop = RunNtlab({"stop", m_lab.Folder().string()});
    ASSERT_EQ(stop.exitCode, 0) << stop.output;
    EXPECT_NE(stop.output.find("had ended"), std::string::npos) << stop.output;
    int status = 0;
    EXPECT_EQ(::waitpid(orphan, &status, 0), orphan);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(ProcessesOfLab(m_lab.Folder()).empty());
}

TEST_F(NtlabCommands, BadLabFileStartsNothing) {
    // This product_type value is rejected, and the error must name the file, the line (2) and the
    // key.
    m_lab.Write("NODE2/machine.toml", "[os]\nproduct_type = \"Server\"\n");
    NtlabRun start = RunNtlab({"start", m_lab.Folder().string()});
    // Exit code 2 marks a bad lab file. The missing state folder shows the files are checked
    // before anything is written.
    EXPECT_EQ(start.exitCode, 2);
    EXPECT_NE(start.output.find("NODE2/machine.toml:2: os.product_type: expected one of"), std::string::npos)
        << start.output;
    EXPECT_NE(start.output.find("nothing started"), std::string::npos);
    EXPECT_TRUE(ProcessesOfLab(m_lab.Folder()).empty());
    EXPECT_FALSE(fs::exists(m_lab.Folder() / "state"));
}

TEST_F(NtlabCommands, PortTakenAbandonsTheStartWholly) {
    // The copy's files are byte-for-byte those of m_lab, so the copy's NODE2 binds the same port
    // that m_lab's NODE2 needs.
    labtest::TempLab copy; // NODE2's port held by the NODE2 of a copy of the lab
    for (const char* file :
         {"network.toml", "ADMINWS/machine.toml", "NODE1/machine.toml", "NODE2/machine.toml"}) {
        std::ifstream in(m_lab.Folder() / file);
        copy.Write(file, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    labtest::NodeProcesses holder(copy);
    holder.Start("NODE2");
    NtlabRun start = RunNtlab({"start", m_lab.Folder().string()});
    // Start fails with exit code 1 and names NODE2. Computers that did start must not be left
    // running.
    EXPECT_EQ(start.exitCode, 1) << start.output;
    EXPECT_NE(start.output.find("NODE2"), std::string::npos) << start.output;
    EXPECT_TRUE(ProcessesOfLab(m_lab.Folder()).empty()) << start.output;
}

TEST_F(NtlabCommands, ExecRunsACommandAsAProcessOfTheComputer) {
    fs::path out = m_lab.Folder() / "env.txt";
    // --lab comes before the subcommand, and "--" separates ntlab's arguments from the command.
    // The command's exit code 3 must come back as ntlab's own.
    NtlabRun exec = RunNtlab({"--lab", m_lab.Folder().string(), "exec", "NODE1", "--", "sh", "-c",
                              "echo $VTARN_COMPUTER $COMPUTERNAME $SystemRoot; echo $PATH; exit 3"});
    EXPECT_EQ(exec.exitCode, 3) << exec.output;
    EXPECT_NE(exec.output.find("NODE1 NODE1 C:\\WINNT"), std::string::npos) << exec.output;
    // The trailing colon shows the computer's system32 is followed by further PATH entries.
    EXPECT_NE(exec.output.find("state/NODE1/drives/C/WINNT/system32:"), std::string::npos) << exec.output;
}

TEST_F(NtlabCommands, EventsAndResetOfAStoppedLab) {
    ASSERT_EQ(RunNtlab({"start", m_lab.Folder().string()}).exitCode, 0);
    // Reset is refused with exit 1 while the lab is up, and the state stays.
    NtlabRun refused = RunNtlab({"reset", m_lab.Folder().string()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(fs::exists(m_lab.Folder() / "state/NODE1/registry.toml"));
    ASSERT_EQ(RunNtlab({"stop", m_lab.Folder().string()}).exitCode, 0);
    // The event record is written straight into the stopped NODE1's state.
    m_lab.Write(
        "state/NODE1/eventlog.toml",
        "[[event]]\nrecord = 1\ntime = 0\nlog = \"Application\"\nsource = \"VtarnService\"\ntype = 1\n"
        "category = 0\nid = 0\nuser = \"SYSTEM\"\nstrings = [\"VtarnService error: 5\", "
        "\"SetServiceStatus\"]\n"
        "data = \"\"\n");
    // The computer is named in lower case here, and it must still be found.
    NtlabRun events = RunNtlab({"--lab", m_lab.Folder().string(), "events", "node1"});
    EXPECT_EQ(events.exitCode, 0) << events.output;
    // A time of 0 prints as 1970-01-01 00:00:00 UTC, and type 1 shows as "error". Each insertion
    // string is printed on its own line, indented four spaces.
    EXPECT_NE(events.output.find("1 1970-01-01 00:00:00 UTC Application error VtarnService"),
              std::string::npos)
        << events.output;
    EXPECT_NE(events.output.find("    SetServiceStatus"), std::string::npos);
    // Reset of a stopped lab deletes the whole state folder.
    ASSERT_EQ(RunNtlab({"reset", m_lab.Folder().string()}).exitCode, 0);
    EXPECT_FALSE(fs::exists(m_lab.Folder() / "state"));
}

TEST_F(NtlabCommands, NtnodeEndsOnSigtermAsSoonAsItIsUp) {
    // Asked to stop the moment it has written its pid file, before it may be listening.
    pid_t pid = ::fork();
    if (pid == 0) {
        std::string program = labtest::Program("ntnode").string();
        std::string lab = m_lab.Folder().string();
        // ntnode's standard output goes to /dev/null so that it does not mix into the test's
        // output.
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::execl(program.c_str(), program.c_str(), lab.c_str(), "NODE1", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    fs::path pidFile = m_lab.Folder() / "state/NODE1/ntnode.pid";
    // Polls every 1 ms for up to 1 s. SIGTERM is sent at that point whether or not the pid file
    // has appeared.
    for (int attempt = 0; attempt < 1000 && !fs::exists(pidFile); ++attempt) {
        ::usleep(1000);
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // ntnode must end normally with status 0 and remove its pid file, even when it is stopped
    // before it may be listening.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(fs::exists(pidFile));
}

TEST(NtlabDefaultLab, StartsFromTheBuildTree) {
    // Test programs of other build folders may run this at the same time: one at a time.
    const platform::UniqueFd lock(
        ::open((fs::temp_directory_path() / "tarn-default-lab-test.lock").c_str(), O_RDWR | O_CREAT, 0666));
    ::flock(lock.Get(), LOCK_EX); // released when the descriptor closes
    labtest::ScopedVariable noLab(platform::lab::kLabVariable, std::nullopt);
    fs::path defaultLab = fs::path(TARN_SOURCE_DIR) / "labs/default";
    // With no folder and no lab variable, ntlab picks labs/default of the source tree and names
    // its canonical path.
    NtlabRun status = RunNtlab({"status"});
    ASSERT_EQ(status.exitCode, 0) << status.output;
    ASSERT_NE(status.output.find("lab " + fs::weakly_canonical(defaultLab).string()), std::string::npos)
        << status.output;
    // A default lab that some other user already runs is not touched.
    if (status.output.find(" up ") != std::string::npos || !ProcessesOfLab(defaultLab).empty()) {
        GTEST_SKIP() << "the default lab is running already; it is left alone";
    }
    // All three commands run before any assertion, so stop always follows start even when start
    // fails.
    NtlabRun start = RunNtlab({"start"});
    NtlabRun after = RunNtlab({"status"});
    NtlabRun stop = RunNtlab({"stop"});
    // Only a start failure that reports "ended at its start", and not "gave no answer", is taken
    // as ports in use on this machine.
    if (start.exitCode != 0 && start.output.find("gave no answer") == std::string::npos &&
        start.output.find("ended at its start") != std::string::npos) {
        GTEST_SKIP() << "the default lab's ports are taken on this machine:\n" << start.output;
    }
    ASSERT_EQ(start.exitCode, 0) << start.output;
    EXPECT_EQ(after.output.find("down"), std::string::npos) << after.output;
    EXPECT_EQ(stop.exitCode, 0) << stop.output;
    EXPECT_TRUE(ProcessesOfLab(defaultLab).empty());
}

} // namespace
