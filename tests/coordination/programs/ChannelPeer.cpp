// Node 2's side of the reserve/release channel for the channel tests, run as a process of a lab
// computer: `coordination_channel_peer COMPUTER commands` opens COMPUTER's channel and sends the
// commands open "\\.\Q:", reserve with flag 1, close and an unknown command 7 with status 42,
// printing "<command> <transact status> <reply status>" for each; `... COMPUTER size:N` sends a
// message of N bytes instead of a record and prints what the read of the reply gave; `...
// COMPUTER silent` opens the channel and sends nothing for twice node 1's bound; `... COMPUTER
// open:PATH` has node 1 open PATH and goes without closing it, printing the reply's status. Prints
// "connect <status>" and exits 1 when the channel cannot be opened.
#include "agent/coordination/ChannelClient.h"
#include "agent/coordination/ChannelPipe.h"
#include "platform/clock/Clock.h"
#include "platform/files/CreateFile.h"
#include "platform/text/Utf16.h"
#include "platform/win32/LastError.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace agent::coordination;

int SendCommands(const std::u16string& computer) {
    ChannelClient client;
    DWORD status = client.Connect(computer);
    if (status != 0) {
        std::printf("connect %u\n", status);
        return 1;
    }
    const CommandRecord commands[] = {
        {u"\\\\.\\Q:", kOpenDevice, 0, 0},
        {u"", kReserveDisk, 1, 0},
        {u"", kCloseDevice, 0, 0},
        {u"", 7, 0, 42},
    };
    for (CommandRecord record : commands) {
        const DWORD command = record.command;
        status = client.Transact(record);
        std::printf("%u %u %u\n", command, status, record.status);
    }
    return 0;
}

int SendMessageOfSize(const std::u16string& computer, std::size_t size) {
    const std::u16string path = ChannelPipePath(computer);
    HANDLE pipe = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < kChannelTries && pipe == INVALID_HANDLE_VALUE; ++attempt) {
        pipe = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (pipe == INVALID_HANDLE_VALUE) {
            Sleep(kChannelTryPause);
        }
    }
    if (pipe == INVALID_HANDLE_VALUE) {
        std::printf("connect %u\n", GetLastError());
        return 1;
    }
    const std::vector<BYTE> message(size);
    DWORD count = 0;
    WriteFile(pipe, message.data(), static_cast<DWORD>(message.size()), &count, nullptr);
    BYTE reply[kCommandRecordSize];
    const bool read = ReadFile(pipe, reply, sizeof reply, &count, nullptr);
    std::printf("read %s %u\n", read ? "ok" : "failed", read ? count : GetLastError());
    CloseHandle(pipe);
    return 0;
}

int StaySilent(const std::u16string& computer) {
    ChannelClient client;
    DWORD status = client.Connect(computer);
    std::printf("connect %u\n", status);
    if (status == 0) {
        Sleep(2 * kChannelTries * kChannelTryPause);
    }
    return status == 0 ? 0 : 1;
}

int OpenAndLeave(const std::u16string& computer, const std::u16string& path) {
    ChannelClient client;
    DWORD status = client.Connect(computer);
    if (status != 0) {
        std::printf("connect %u\n", status);
        return 1;
    }
    CommandRecord record{path, kOpenDevice, 0, 0};
    status = client.Transact(record);
    std::printf("%u %u\n", status, record.status);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: coordination_channel_peer COMPUTER commands|size:BYTES|silent|open:PATH\n");
        return 2;
    }
    const std::u16string computer = platform::ToUtf16(argv[1]);
    const std::string script = argv[2];
    int result = 2;
    if (script == "commands") {
        result = SendCommands(computer);
    } else if (script == "silent") {
        result = StaySilent(computer);
    } else if (script.rfind("open:", 0) == 0) {
        result = OpenAndLeave(computer, platform::ToUtf16(script.substr(5)));
    } else if (script.rfind("size:", 0) == 0) {
        result = SendMessageOfSize(computer, std::stoul(script.substr(5)));
    }
    std::fflush(stdout);
    return result;
}
