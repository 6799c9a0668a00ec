// Child processes: found through the search path with or without ".exe", waited for through the
// platform clock, their exit codes, and the errors of programs that cannot be run.
#include "platform/processes/Process.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Starts `commandLine` (found as the system finds programs); the handles, or nulls.
PROCESS_INFORMATION Start(std::u16string commandLine, LPCWSTR application = nullptr) {
    std::vector<WCHAR> line(commandLine.begin(), commandLine.end());
    line.push_back(u'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process{};
    CreateProcessW(application, line.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, nullptr,
                   &startup, &process);
    return process;
}

DWORD ExitCodeAfterWaiting(const PROCESS_INFORMATION& process) {
    EXPECT_EQ(WaitForSingleObject(process.hProcess, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(process.hProcess, &code));
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

TEST(ChildProcess, RunsProgramsFoundAsTheSystemFindsThem) {
    struct Case {
        std::u16string commandLine;
        LPCWSTR application;
        DWORD exitCode;
    };
    const Case cases[] = {
        {u"sh -c \"exit 3\"", nullptr, 3},
        {u"sh.exe -c \"exit 4\"", nullptr, 4},                          // found without the ".exe"
        {u"sh -c \"test \\\"$0\\\" = a\\\\\\\"b\" a\\\"b", nullptr, 0}, // quotes and backslashes in arguments
        {u"shell -c \"exit 5\"", u"Z:\\bin\\sh", 5},                    // the application name wins
        {u"sh -c \"kill -TERM $$\"", nullptr, 128 + 15},
    };
    for (const Case& c : cases) {
        PROCESS_INFORMATION process = Start(c.commandLine, c.application);
        ASSERT_NE(process.hProcess, nullptr) << GetLastError();
        EXPECT_NE(process.dwProcessId, 0u);
        EXPECT_EQ(ExitCodeAfterWaiting(process), c.exitCode);
    }
}

TEST(ChildProcess, AWaitWithATimeLimitEndsWhileTheChildRuns) {
    PROCESS_INFORMATION process = Start(u"sh -c \"sleep 0.5\"");
    ASSERT_NE(process.hProcess, nullptr);
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 10), static_cast<DWORD>(WAIT_TIMEOUT));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(process.hProcess, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(ExitCodeAfterWaiting(process), 0u);
}

TEST(ChildProcess, ProgramsThatCannotRunAreErrors) {
    struct Case {
        std::u16string commandLine;
        DWORD error;
    };
    const Case cases[] = {
        {u"no-such-program-anywhere", ERROR_FILE_NOT_FOUND},
        {u"Z:\\no-such-folder\\program", ERROR_PATH_NOT_FOUND},
        {u"Z:\\etc\\hostname", ERROR_ACCESS_DENIED}, // a file, but not a program
        {u"", ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        PROCESS_INFORMATION process = Start(c.commandLine);
        EXPECT_EQ(process.hProcess, nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(WaitForSingleObject(INVALID_HANDLE_VALUE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

} // namespace
