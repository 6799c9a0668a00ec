// SCSI-2 reservations on the fabric between processes of two computers (each a storage_initiator
// process of NODE1 or NODE2): refusal of every other initiator, the holder's repeated reserve,
// a release by a non-holder that changes nothing, resets that clear, a holder killed while it
// holds (its reservation stays until a reset), and the faults a lab can ask of a disk.
#include "tests/lab/support/NodeProcesses.h"
#include "tests/storage/StorageLab.h"

#include "platform/win32/WinError.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What one storage_initiator process of `computer` printed for `commands`: one status a line.
std::string Initiate(const storagetest::StorageLab& lab, const char* computer, const std::string& commands) {
    std::string command = "VTARN_LAB='" + lab.Folder() + "' VTARN_COMPUTER=" + computer + " '" +
                          labtest::Program("storage_initiator").string() + "' " + commands;
    auto [output, status] = labtest::RunCommand(command);
    EXPECT_EQ(status, 0) << command << "\n" << output;
    return output;
}

struct Step {
    const char* computer;
    const char* commands;
    const char* statuses; // one a line
};

void RunScript(const storagetest::StorageLab& lab, const std::vector<Step>& script) {
    for (std::size_t i = 0; i < script.size(); ++i) {
        const Step& step = script[i];
        EXPECT_EQ(Initiate(lab, step.computer, step.commands), step.statuses)
            << "step " << i + 1 << ": " << step.computer << " " << step.commands;
    }
}

const std::string kBusy = std::to_string(ERROR_BUSY) + "\n";

TEST(Reservations, RefuseEveryOtherInitiatorUntilReleaseOrReset) {
    storagetest::StorageLab lab;
    RunScript(lab, {
                       {"NODE1", "reserve E reserve E reserve E", "0\n0\n0\n"}, // the holder again: success
                       {"NODE2", "reserve E", kBusy.c_str()},
                       {"NODE1", "reserve F", "0\n"}, // another partition of the disk NODE1 holds
                       {"NODE2", "release E reserve E", ("0\n" + kBusy).c_str()}, // not the holder: no effect
                       {"NODE1", "release E", "0\n"},
                       {"NODE2", "reserve E", "0\n"},
                       {"NODE1", "reserve E", kBusy.c_str()},
                       {"NODE2", "reserve K", "0\n"}, // beta, seen by NODE1 as G
                       {"NODE1", "reserve G", kBusy.c_str()},
                       {"NODE1", "reset-device E reserve E reserve G", ("0\n0\n" + kBusy).c_str()},
                       {"NODE1", "reset-bus E reserve G", "0\n0\n"}, // the bus reset reached beta too
                       {"NODE2", "reserve E reserve K", ("0\n" + kBusy).c_str()}, // alpha came free
                   });
}

// A storage_initiator of `computer` that reserves `letter` and stays until it is killed.
class Holder {
public:
    Holder(const storagetest::StorageLab& lab, const char* computer, const char* letter) {
        std::string program = labtest::Program("storage_initiator").string();
        std::string labVariable = "VTARN_LAB=" + lab.Folder();
        std::string computerVariable = std::string("VTARN_COMPUTER=") + computer;
        std::string path = std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin");
        char* environment[] = {labVariable.data(), computerVariable.data(), path.data(), nullptr};
        std::string hold = "hold";
        std::string drive = letter;
        char* arguments[] = {program.data(), hold.data(), drive.data(), nullptr};
        int output[2];
        if (::pipe(output) != 0) {
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(output[1], 1);
            ::close(output[0]);
            ::execve(program.c_str(), arguments, environment);
            ::_exit(127);
        }
        ::close(output[1]);
        char buffer[32] = {};
        ssize_t got = ::read(output[0], buffer, sizeof(buffer) - 1); // blocks until it has reserved
        ::close(output[0]);
        m_firstLine = got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : "";
    }
    ~Holder() { Kill(); }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    const std::string& FirstLine() const { return m_firstLine; }
    // SIGKILL, as if it crashed; true when it died of it.
    bool Kill() {
        if (m_pid <= 0) {
            return false;
        }
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    pid_t m_pid = -1;
    std::string m_firstLine;
};

TEST(Reservations, AKilledHoldersReservationStaysUntilAReset) {
    storagetest::StorageLab lab;
    Holder holder(lab, "NODE1", "E");
    ASSERT_EQ(holder.FirstLine(), "0\n");
    EXPECT_EQ(Initiate(lab, "NODE2", "reserve E"), kBusy) << "refused while the holder lives";
    ASSERT_TRUE(holder.Kill());
    EXPECT_EQ(Initiate(lab, "NODE2", "reserve E release E reserve E"), kBusy + "0\n" + kBusy)
        << "the dead holder's reservation stays";
    EXPECT_EQ(Initiate(lab, "NODE1", "reserve E"), "0\n") << "the computer is the initiator, not the process";
    EXPECT_EQ(Initiate(lab, "NODE2", "reset-bus E reserve E"), "0\n0\n");
}

TEST(Reservations, FaultsALabCanAskFor) {
    storagetest::StorageLab lab;
    const std::string notReady = std::to_string(ERROR_NOT_READY) + "\n";
    const std::string ioError = std::to_string(ERROR_IO_DEVICE) + "\n";
    RunScript(lab, {
                       // "deaf" ignores reservations: both computers' reserves succeed.
                       {"NODE1", "reserve I", "0\n"},
                       {"NODE2", "reserve I release I", "0\n0\n"},
                       // "stuck": its resets fail and clear nothing; a bus reset through another
                       // disk passes it by.
                       {"NODE1", "reserve J", "0\n"},
                       {"NODE2", "reset-bus J reset-device J", (ioError + ioError).c_str()},
                       {"NODE2", "reset-bus E reserve J", ("0\n" + kBusy).c_str()},
                       // "ghost" has vanished: nothing it is asked succeeds.
                       {"NODE1", "reserve H release H reset-bus H", (notReady + notReady + notReady).c_str()},
                   });
}

TEST(Reservations, NtlabStatusNamesTheHoldersAndResetClearsThem) {
    storagetest::StorageLab lab;
    ASSERT_EQ(Initiate(lab, "NODE2", "reserve E"), "0\n");
    const std::string ntlab = "'" + labtest::Program("ntlab").string() + "' ";
    auto [status, statusCode] = labtest::RunCommand(ntlab + "status '" + lab.Folder() + "'");
    EXPECT_EQ(statusCode, 0) << status;
    for (const char* line :
         {"  alpha (signature 0xA1FA0001): reserved by NODE2\n", "  beta (signature 0xBE7A0002): free\n",
          "  ghost (signature 0x60570003): vanished\n",
          "  deaf (signature 0xDEAF0004): free, ignores_reservations\n"}) {
        EXPECT_NE(status.find(line), std::string::npos) << line << "\n" << status;
    }
    auto [reset, resetCode] = labtest::RunCommand(ntlab + "reset '" + lab.Folder() + "'");
    EXPECT_EQ(resetCode, 0) << reset;
    EXPECT_EQ(Initiate(lab, "NODE1", "reserve E"), "0\n") << "the reset lab holds no reservation";
}

} // namespace
