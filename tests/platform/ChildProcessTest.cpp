// Child processes and anonymous pipes: a program found through the search path with its
// arguments split as a C program's start-up splits them, its output read to the broken pipe,
// waits, exit codes and TerminateProcess of a child and what it started.
#include "platform/files/Handle.h"
#include "platform/processes/Process.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A folder of scripts first in PATH for the test's life.
class ChildProcesses : public testing::Test {
protected:
    // The process id in the folder name keeps test processes that run at the same time out of each
    // other's folders.
    ChildProcesses() : m_folder(fs::temp_directory_path() / ("tarn-child-" + std::to_string(::getpid()))) {
        fs::create_directories(m_folder);
        const char* path = std::getenv("PATH");
        // A missing PATH is kept as an empty string. The script folder then goes in front of it,
        // so a script is found before any program of the same name elsewhere.
        m_savedPath = path != nullptr ? path : "";
        ::setenv("PATH", (m_folder.string() + ":" + m_savedPath).c_str(), 1);
    }
    // PATH is restored first, so no later lookup goes to the folder that is about to be removed.
    ~ChildProcesses() override {
        ::setenv("PATH", m_savedPath.c_str(), 1);
        fs::remove_all(m_folder);
    }

    // With `program` false the file gets no interpreter line. Permissions are owner_all in both
    // cases, so a refused start comes from the content and not the mode.
    void WriteScript(const std::string& name, const std::string& body, bool program = true) const {
        std::ofstream(m_folder / name) << (program ? "#!/bin/sh\n" : "") << body << "\n";
        fs::permissions(m_folder / name, fs::perms::owner_all);
    }

    // `started` and `error` are taken right after the start. The other fields are filled only when
    // the start succeeded and stay zero otherwise.
    struct Run {
        BOOL started;
        DWORD error;
        std::string output;
        DWORD readEnd; // the error of the read that ended the output
        DWORD exitCode;
    };
    // Starts `commandLine` with its standard output on a new pipe, whose read end `read` gets.
    static BOOL StartWithOutputPipe(std::u16string commandLine, HANDLE& read, PROCESS_INFORMATION& child) {
        // The TRUE member makes both pipe ends inheritable, so the write end can reach the child
        // through CreateProcessW's inherit flag.
        SECURITY_ATTRIBUTES inherit{12, nullptr, TRUE};
        HANDLE write = nullptr;
        EXPECT_TRUE(CreatePipe(&read, &write, &inherit, 0));
        STARTUPINFOW startup{};
        startup.cb = kStartupInfoSize;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = write;
        // CreateProcessW takes a writable command line, so `commandLine` is taken by value and its
        // own buffer is passed.
        BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                                      NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &child);
        // The parent's write end is closed whatever the outcome, but CreateProcessW's error is put
        // back afterwards. Closing it lets ReadFile report a broken pipe once every holder has
        // exited, instead of blocking forever.
        DWORD error = GetLastError();
        CloseHandle(write);
        SetLastError(error);
        return started;
    }

    // Starts `commandLine` with its standard output on a pipe and reads it to its end.
    static Run Capture(std::u16string commandLine) {
        HANDLE read = nullptr;
        PROCESS_INFORMATION child{};
        Run run{};
        run.started = StartWithOutputPipe(std::move(commandLine), read, child);
        // The table expects ERROR_SUCCESS here whenever the start succeeded.
        run.error = GetLastError();
        if (run.started) {
            char buffer[256];
            DWORD count = 0;
            // Reads up to 256 bytes at a time until ReadFile fails. Once all write ends are closed
            // that failure should be ERROR_BROKEN_PIPE.
            while (ReadFile(read, buffer, sizeof(buffer), &count, nullptr)) {
                run.output.append(buffer, count);
            }
            run.readEnd = GetLastError();
            EXPECT_EQ(WaitForSingleObject(child.hProcess, 5000), WAIT_OBJECT_0);
            GetExitCodeProcess(child.hProcess, &run.exitCode);
            CloseHandle(child.hProcess);
            CloseHandle(child.hThread);
        }
        // The read end is closed on both paths; on a failed start the child handles were never
        // filled.
        CloseHandle(read);
        return run;
    }

    fs::path m_folder;
    std::string m_savedPath;
};

TEST_F(ChildProcesses, FindsTheProgramThroughThePathAndSplitsItsArguments) {
    // Prints each argument in brackets, so the output shows how the line was split. Exit code 3
    // shows the wait and GetExitCodeProcess worked.
    WriteScript("args.exe", "for a in \"$@\"; do printf '[%s]' \"$a\"; done; exit 3");
    // Without an interpreter line this file is refused with ERROR_BAD_EXE_FORMAT.
    WriteScript("notaprogram.exe", "just text", false);
    struct Case {
        const char* name;
        std::u16string commandLine;
        BOOL started;
        DWORD error;
        std::string output;
    };
    // Trace of the backslash case: the line is args a\"b "c\\" d\e. The sequence \" gives a
    // literal quote, so a\"b becomes a"b. The sequence \\" gives one backslash and then closes the
    // quotes, so "c\\" becomes c\. A backslash not before a quote is kept, so d\e stays d\e.
    const Case cases[] = {
        {"name without .exe", u"args one two", TRUE, ERROR_SUCCESS, "[one][two]"},
        {"name in another case, with .exe", u"ARGS.EXE x", TRUE, ERROR_SUCCESS, "[x]"},
        {"quotes group blanks", u"args \"a b\"  c", TRUE, ERROR_SUCCESS, "[a b][c]"},
        {"backslashes before quotes", u"args a\\\"b \"c\\\\\" d\\e", TRUE, ERROR_SUCCESS,
         "[a\"b][c\\][d\\e]"},
        {"quoted program name", u"\"args\" q", TRUE, ERROR_SUCCESS, "[q]"},
        {"missing program", u"nosuchtool -x", FALSE, ERROR_FILE_NOT_FOUND, ""},
        {"empty command line", u"   ", FALSE, ERROR_FILE_NOT_FOUND, ""},
        {"a file that is not a program", u"notaprogram", FALSE, ERROR_BAD_EXE_FORMAT, ""},
    };
    for (const Case& c : cases) {
        const Run run = Capture(c.commandLine);
        EXPECT_EQ(run.started, c.started) << c.name;
        EXPECT_EQ(run.error, c.error) << c.name;
        EXPECT_EQ(run.output, c.output) << c.name;
        // The read end and exit code exist only for a child that started.
        if (run.started) {
            EXPECT_EQ(run.readEnd, ERROR_BROKEN_PIPE) << c.name;
            EXPECT_EQ(run.exitCode, 3u) << c.name;
        }
    }
}

TEST_F(ChildProcesses, TerminateEndsAChildAndWhatItStartedSoThatItsOutputEnds) {
    // Prints "started", then runs one sleep in the background and one in the foreground. Both
    // inherit the pipe as standard output.
    WriteScript("lingers.exe", "printf started; sleep 1000 & sleep 1000");
    HANDLE read = nullptr;
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(StartWithOutputPipe(u"lingers", read, child));
    char buffer[16] = {};
    DWORD count = 0;
    // Asks for exactly the 7 bytes of "started", so the read returns without waiting for output
    // that never comes.
    ASSERT_TRUE(ReadFile(read, buffer, 7, &count, nullptr));
    EXPECT_EQ(std::string(buffer, count), "started");

    // A 50 ms wait timing out, together with STILL_ACTIVE, shows the child is still running before
    // it is terminated.
    EXPECT_EQ(WaitForSingleObject(child.hProcess, 50), static_cast<DWORD>(WAIT_TIMEOUT));
    DWORD exitCode = 0;
    ASSERT_TRUE(GetExitCodeProcess(child.hProcess, &exitCode));
    EXPECT_EQ(exitCode, STILL_ACTIVE);

    // The code given to TerminateProcess becomes the exit code read back below.
    ASSERT_TRUE(TerminateProcess(child.hProcess, 42));
    EXPECT_EQ(WaitForSingleObject(child.hProcess, 5000), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeProcess(child.hProcess, &exitCode));
    EXPECT_EQ(exitCode, 42u);
    // The background sleep held the pipe too; it ended with its group.
    EXPECT_FALSE(ReadFile(read, buffer, sizeof(buffer), &count, nullptr));
    // The read ends with a broken pipe only because the background sleep's copy of the write end
    // closed too.
    EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    CloseHandle(read);
}

// Closing the read end makes a later write fail with ERROR_NO_DATA, and the test process keeps
// running.
TEST(AnonymousPipe, WritingAfterTheReaderHasGoneFailsInsteadOfRaisingASignal) {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));
    DWORD written = 0;
    // A size of 0 asks for the default pipe buffer, which holds these 2 bytes without any read.
    EXPECT_TRUE(WriteFile(write, "ab", 2, &written, nullptr));
    EXPECT_EQ(written, 2u);
    CloseHandle(read);
    EXPECT_FALSE(WriteFile(write, "cd", 2, &written, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_NO_DATA);
    CloseHandle(write);
}

TEST(AnonymousPipe, WaitsAndExitCodesRefuseHandlesThatAreNoProcess) {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));
    // A pipe end is not a waitable process, so the wait fails at once with ERROR_INVALID_HANDLE.
    EXPECT_EQ(WaitForSingleObject(read, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    DWORD exitCode = 0;
    EXPECT_FALSE(GetExitCodeProcess(write, &exitCode));
    // A null handle is refused rather than terminating anything.
    EXPECT_FALSE(TerminateProcess(nullptr, 1));
    CloseHandle(read);
    CloseHandle(write);
}

} // namespace
