#pragma once
// Moves a run's staged lines into its document once every node worker has ended.
#include "console/store/CMDIEXAMPLEDoc.h"
#include "console/store/StagingArrays.h"

namespace console::store {

// The document takes the configuration and node count of the run and each node's NetStatus.
// Header, Adapter slot, Domain and System software move as they are. TCP/IP keeps the lines
// before its first "END" line and gets the node's subnet-mask lines after them. Storage gets the
// shared storage lines after the node's own, when it has any; shared lines that begin with
// `failWord` fail node 1's Storage status too. The node's staging arrays are emptied; the
// shared storage lines stay. Ping is not touched.
void TransferResults(LONG configuration, LONG nodeCount, StagingArrays& staging,
                     const std::u16string& failWord, CMDIEXAMPLEDoc& document);

} // namespace console::store
