#pragma once
// The miniport drivers of the lab's storage ports answering IOCTL_SCSI_MINIPORT: the FCM&P
// driver's controller probe and driver version, the LP6000 driver's revision.
#include "platform/storage/StorageProfile.h"

namespace platform::storage {

DWORD AnswerMiniport(const StoragePortDef& port, const void* in, DWORD inSize, void* out, DWORD outSize,
                     DWORD& returned);

} // namespace platform::storage
