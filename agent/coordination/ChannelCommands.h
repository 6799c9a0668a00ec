#pragma once
// What node 1 does with each command that arrives over the reserve/release channel. Opening
// (command 0) and closing (command 1) the device are built in; the disk commands (resets,
// reserve, release, the drive's report) plug in with Add. A command nobody handles is sent back
// with its status unchanged.
#include "agent/coordination/CommandRecord.h"
#include "platform/files/Handle.h"
#include "platform/win32/WinTypes.h"

#include <functional>
#include <map>

namespace agent::coordination {

class ChannelCommands {
public:
    // Acts on `request` with the device opened by command 0 (INVALID_HANDLE_VALUE when none is
    // open); returns the reply's status.
    using Handler = std::function<DWORD(const CommandRecord& request, HANDLE device)>;

    // Replaces any handler of `command`; open and close stay built in.
    void Add(DWORD command, Handler handler);

    // Acts on `record` and sets its reply status. Open: the device the text names, for reading
    // and writing, shared for both (0 opened, 1 not; a device still open is closed first).
    // Close: 0.
    void Serve(CommandRecord& record);

    // Closes the device command 0 opened, if it is still open: the client has gone without
    // command 1 (its script stopped midway, or the pipe broke).
    void CloseDevice() { m_device.Reset(); }

    HANDLE Device() const { return m_device.Get(); }

private:
    std::map<DWORD, Handler> m_handlers;
    platform::UniqueFileHandle m_device;
};

} // namespace agent::coordination
