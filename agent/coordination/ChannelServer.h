#pragma once
// Node 1's end of the reserve/release channel, within the procedure that tests the shared
// drives: opens the pipe to null sessions, serves it to one client and undoes all of it again.
#include "agent/coordination/ChannelCommands.h"
#include "platform/win32/WinTypes.h"

namespace agent::coordination {

// Serves the commands of one client until it closes its end, on `commands`. Returns
//  - the registry's error when "NullSessionPipes" cannot be read or written, the pipe's when it
//    cannot be made, the connection wait's when it fails;
//  - ERROR_CAN_NOT_COMPLETE (1003) when no client came within 10 waits of 5000 ms (the wait is
//    then ended by opening the own pipe once);
//  - ERROR_INVALID_DATA (13) when a request is not one whole record;
//  - ERROR_SEM_TIMEOUT (121) when the client, connected, stays silent for 10 waits of 5000 ms;
//  - otherwise the status of the last command served (0 when none was).
// On every path the pipe is flushed, disconnected and closed, a device the client left open is
// closed and the name taken out of "NullSessionPipes" again.
DWORD ServeChannel(ChannelCommands& commands);

} // namespace agent::coordination
