/*
 * Runs a command with its standard streams on three anonymous pipes and collects its output.
 * CaptureOutput creates the pipes, starts the child, drops the agent's copies of the child's ends,
 * waits up to kChildWait and then drains the output pipe. During the drain, a DrainWatch thread
 * waits for kDrainBound on a mutex and condition variable shared with the caller, and ends the
 * child if the drain has not finished. Only a drain ended by a broken pipe, with the watch not
 * fired, becomes text.
 */
#include "agent/probes/network/CommandCapture.h"

#include "platform/clock/Clock.h"
#include "platform/processes/Process.h"
#include "platform/text/TextTests.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace agent::probes {
namespace {

// The child's standard input, output and error: the child's ends and the agent's.
struct ChildPipes {
    platform::UniqueKernelHandle inputRead, inputWrite;   // the child reads, the agent keeps the write end
    platform::UniqueKernelHandle outputRead, outputWrite; // the child writes, the agent keeps the read end
    platform::UniqueKernelHandle errorRead, errorWrite;

    bool Create() {
        SECURITY_ATTRIBUTES attributes{12, nullptr, TRUE};
        return CreatePipe(inputRead.Receive(), inputWrite.Receive(), &attributes, 0) &&
               CreatePipe(outputRead.Receive(), outputWrite.Receive(), &attributes, 0) &&
               CreatePipe(errorRead.Receive(), errorWrite.Receive(), &attributes, 0);
    }
    // This must run before reading: while the agent still holds the output pipe's write end,
    // ReadFile never reports a broken pipe, even after the child exits.
    void CloseChildEnds() {
        inputRead.Reset();
        outputWrite.Reset();
        errorWrite.Reset();
    }
};

// Ends the child once the drain bound has passed, unless the capture finished first.
class DrainWatch {
public:
    // m_thread is declared last, so the mutex, condition variable and flags are constructed before
    // the thread starts using them.
    explicit DrainWatch(HANDLE process) : m_thread([this, process] { Watch(process); }) {}
    ~DrainWatch() {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    DrainWatch(const DrainWatch&) = delete;
    DrainWatch& operator=(const DrainWatch&) = delete;

    bool EndedTheChild() {
        std::lock_guard lock(m_mutex);
        return m_ended;
    }

private:
    void Watch(HANDLE process) {
        std::unique_lock lock(m_mutex);
        // The predicate form returns false only when the deadline passed with m_done still false.
        // Ending the child releases its write end, so the blocked ReadFile fails and the drain
        // ends.
        if (!m_changed.wait_until(lock, platform::DeadlineAfter(kDrainBound), [&] { return m_done; })) {
            TerminateProcess(process, WAIT_TIMEOUT);
            m_ended = true;
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    bool m_ended = false;
    std::thread m_thread;
};

// Reads until a read fails: up to `limit` bytes into `bytes`, the rest dropped. The error that
// ended the reading.
DWORD ReadToEnd(HANDLE output, BYTE* bytes, std::size_t limit, std::size_t& captured) {
    captured = 0;
    std::array<BYTE, 512> dropped{};
    while (true) {
        // Once limit bytes are kept, further reads go into a 512-byte scratch array and are
        // dropped, so the child can keep writing. For example, with limit 10 and 30 bytes written,
        // 10 are kept and 20 are read into scratch.
        std::size_t remaining = limit - captured;
        BYTE* target = remaining > 0 ? bytes + captured : dropped.data();
        DWORD size = static_cast<DWORD>(remaining > 0 ? remaining : dropped.size());
        DWORD read = 0;
        if (!ReadFile(output, target, size, &read, nullptr)) {
            return GetLastError();
        }
        if (remaining > 0) {
            captured += read;
        }
    }
}

// The captured bytes as text (see the header), with its NUL; the characters written.
std::size_t ConvertToText(const BYTE* bytes, std::size_t count, WCHAR* text) {
    std::size_t characters = 0;
    // A Unicode result keeps count / 2 characters, dropping an odd last byte. Otherwise a byte
    // 0xE9 goes through int8 -23 to 0xFFE9. At most count characters plus the NUL are written,
    // which fits because count is at most textCapacity - 1.
    if (IsTextUnicode(bytes, static_cast<INT>(count), nullptr)) {
        characters = count / 2;
        std::memcpy(text, bytes, characters * sizeof(WCHAR));
    } else {
        for (; characters < count; ++characters) {
            text[characters] =
                static_cast<WCHAR>(static_cast<std::int16_t>(static_cast<std::int8_t>(bytes[characters])));
        }
    }
    text[characters] = u'\0';
    return characters;
}

} // namespace

DWORD CaptureOutput(const WCHAR* commandLine, std::size_t readLimit, WCHAR* text, std::size_t textCapacity,
                    std::size_t& length) {
    length = 0;
    if (textCapacity == 0) {
        return ERROR_INSUFFICIENT_BUFFER;
    }
    readLimit = std::min({readLimit, kCaptureBytes, textCapacity - 1});
    std::array<BYTE, kCaptureBytes> capture{};
    std::size_t captured = 0;
    DWORD status = ERROR_SUCCESS;
    bool childEnded = false;
    {
        ChildPipes pipes;
        // The command is copied because CreateProcessW may write into its command-line buffer.
        std::u16string command = commandLine != nullptr ? commandLine : u"";
        STARTUPINFOW startup{};
        startup.cb = kStartupInfoSize;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.wShowWindow = SW_SHOW;
        PROCESS_INFORMATION child{};
        bool started = false;
        if (pipes.Create()) {
            startup.hStdInput = pipes.inputRead.Get();
            startup.hStdOutput = pipes.outputWrite.Get();
            startup.hStdError = pipes.errorWrite.Get();
            started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS,
                                     nullptr, nullptr, &startup, &child) != FALSE;
        }
        // This keeps the error of a failed pipe creation or start; when the child started, the
        // value is replaced by ReadToEnd's result.
        status = GetLastError();
        pipes.CloseChildEnds();
        if (started) {
            CloseHandle(child.hThread);
            WaitForSingleObject(child.hProcess, kChildWait);
            {
                // The inner scope destroys the watch, joining its thread, before the process
                // handle that the thread may terminate is closed.
                DrainWatch watch(child.hProcess);
                status = ReadToEnd(pipes.outputRead.Get(), capture.data(), readLimit, captured);
                childEnded = watch.EndedTheChild();
            }
            CloseHandle(child.hProcess);
        }
    }
    // A child ended by the watch gives WAIT_TIMEOUT, even though its read ended with a broken
    // pipe.
    if (childEnded) {
        return WAIT_TIMEOUT;
    }
    if (status != ERROR_BROKEN_PIPE) {
        return status;
    }
    length = ConvertToText(capture.data(), captured, text);
    return ERROR_SUCCESS;
}

} // namespace agent::probes
