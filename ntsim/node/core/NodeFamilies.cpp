#include "ntsim/node/core/NodeFamilies.h"

#include "ntsim/node/control/NodeControlFamily.h"
#include "ntsim/node/endpoints/EndpointMapFamily.h"
#include "ntsim/node/eventlog/EventLogFamily.h"
#include "ntsim/node/logon/LogonFamily.h"
#include "ntsim/node/pipes/PipeFamily.h"
#include "ntsim/node/registry/RegistryFamily.h"
#include "ntsim/node/services/ServiceFamily.h"
#include "ntsim/node/shares/ShareFamily.h"

namespace ntsim::node {

// A family adds its interface, status section and shutdown step in its own Add function; list
// it here to have every ntnode serve it.
void AddNodeFamilies(NodeServer& server) {
    AddNodeControlFamily(server);
    AddLogonFamily(server);
    AddEndpointMapFamily(server);
    AddRegistryFamily(server);
    AddShareFamily(server);
    AddFileFamily(server);
    AddEventLogFamily(server);
    AddServiceFamily(server);
    AddPipeFamily(server);
}

} // namespace ntsim::node
