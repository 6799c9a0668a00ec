#pragma once
// The storage step of a node worker: by configuration, procedure 9 (Tessel, Marden), the Orrin
// kit's procedures 10, 11, 13 and 12, or nothing (Kelby). Node 2 also writes the shared storage
// lines both nodes show.
#include "console/store/StagingArrays.h"
#include "platform/rpc/Rpc.h"
#include "platform/win32/WinTypes.h"

#include <string>

namespace console::interpret {

void StorageStep(handle_t binding, const std::u16string& otherNode, LONG configuration, int node,
                 store::StagingArrays& staging);

} // namespace console::interpret
