// Calls between two processes: a second process runs rpc_test_server.
#include "platform/clock/Clock.h"
#include "platform/files/UniqueFd.h"
#include "platform/text/Utf16.h"
#include "platform/win32/WinError.h"
#include "tests/rpc/support/ServerFixture.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

// Passed to posix_spawn so that the server runs with this process's environment.
extern char** environ;

namespace {

using rpctest::ClientBinding;

// Guards the test against a server that never writes its line; not a measured time.
constexpr int kHangGuardMs = 20000;

std::filesystem::path ServerProgram() {
    // TARN_BIN_DIR overrides the location. Otherwise the server program is looked for beside the
    // running test executable, found through /proc/self/exe.
    const char* binDir = std::getenv("TARN_BIN_DIR");
    std::filesystem::path folder = binDir != nullptr
                                       ? std::filesystem::path(binDir)
                                       : std::filesystem::read_symlink("/proc/self/exe").parent_path();
    return folder / "rpc_test_server";
}

class ServerProcess {
public:
    ServerProcess() {
        int output[2];
        // If the pipe cannot be made, m_pid stays -1, so Started reports false and the destructor
        // does nothing.
        if (::pipe(output) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // In the child, standard output becomes the pipe's write end and the read end is closed,
        // so the parent alone reads what the server prints.
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        std::string program = ServerProgram().string();
        char* argv[] = {program.data(), nullptr};
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, environ) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        // Closing the parent's copy of the write end lets ReadLine see end of file once the child
        // exits, instead of waiting for the hang guard.
        const platform::UniqueFd writeEnd(output[1]); // the child has its copy; ours closes here
        m_output.Reset(output[0]);
    }
    ~ServerProcess() {
        // A server not already reaped by Wait is killed and then reaped, so no child outlives the
        // test.
        if (m_pid > 0) {
            Signal(SIGKILL);
            Wait();
        }
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool Started() const { return m_pid > 0; }

    // The next line the server writes, without its line end; empty when it writes none.
    std::string ReadLine() {
        std::string line;
        char c = 0;
        for (;;) {
            pollfd entry{m_output.Get(), POLLIN, 0};
            // Reads one byte at a time, each read preceded by a poll of up to kHangGuardMs.
            // Timeout, error, end of file, or a newline all end the line, so "busy\n" gives
            // "busy".
            if (::poll(&entry, 1, kHangGuardMs) != 1 || ::read(m_output.Get(), &c, 1) != 1 || c == '\n') {
                return line;
            }
            line.push_back(c);
        }
    }

    void Signal(int signal) { ::kill(m_pid, signal); }

    // The exit status, or -1 when the process did not exit normally.
    int Wait() {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        // Reset so the destructor will not signal or wait on a pid that has already been reaped.
        m_pid = -1;
        // A server killed by a signal, as with SIGKILL, yields -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    platform::UniqueFd m_output;
};

TEST(RpcProcess, FullSizeBodiesCrossProcessesAndSigtermStopsTheServerCleanly) {
    ServerProcess server;
    ASSERT_TRUE(server.Started());
    std::string binding = server.ReadLine();
    ASSERT_TRUE(binding.starts_with("ncacn_ip_tcp:")) << binding;
    ClientBinding client(platform::ToUtf16(binding));
    rpc::Bytes record = rpctest::Pattern(41240);
    rpc::Bytes reply;
    ASSERT_EQ(client.Call(rpctest::Ping, {}, reply), RPC_S_OK);
    ASSERT_EQ(client.Call(rpctest::Echo, record, reply), RPC_S_OK);
    EXPECT_EQ(reply, record);
    ASSERT_EQ(client.Call(rpctest::Fill, rpctest::U32(41240), reply), RPC_S_OK);
    EXPECT_EQ(reply, record);

    // SIGTERM reaches the server's handler, which stops listening, and the server then returns 0
    // from main.
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(), 0);
}

TEST(RpcProcess, AServerKilledMidCallGivesTheCallerAStatus) {
    platform::SetTimeScale(0.01);
    ServerProcess server;
    ASSERT_TRUE(server.Started());
    ClientBinding client(platform::ToUtf16(server.ReadLine()));
    RPC_STATUS status = -1;
    std::thread caller([&] {
        rpc::Bytes reply;
        status = client.Call(rpctest::Block, {}, reply);
    });
    // The server prints "busy" while it holds a Block call, so SIGKILL arrives with the call truly
    // in flight.
    EXPECT_EQ(server.ReadLine(), "busy");
    server.Signal(SIGKILL);
    caller.join();
    // Either failure status is accepted, since which one comes back depends on where the broken
    // connection is noticed.
    EXPECT_TRUE(status == RPC_S_CALL_FAILED || status == RPC_S_COMM_FAILURE) << status;
    EXPECT_EQ(server.Wait(), -1);
    rpc::Bytes reply;
    // A new call to the dead server fails as unavailable.
    EXPECT_EQ(client.Call(rpctest::Ping, {}, reply), RPC_S_SERVER_UNAVAILABLE);
}

} // namespace
