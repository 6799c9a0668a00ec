#pragma once
// Whether the agent serves the client of the call this thread serves: only a caller who
// administers this computer, the right the console's own deployment needs (the computer's
// service control manager with all access). Procedure 8 runs any command line under the
// agent's account and the storage procedures reserve and reset disks, so an account that does
// not administer the computer is refused as an anonymous caller is.
#include "platform/rpc/RpcInterface.h"

namespace agent {

// `binding`: the call's binding handle, or null for the call in progress. 0 when the client
// can be impersonated and, as itself, may open this computer's service control manager with
// all access (the agent reverts to its own identity at once); else ERROR_ACCESS_DENIED.
RPC_STATUS CheckClientAccess(handle_t binding);

} // namespace agent
