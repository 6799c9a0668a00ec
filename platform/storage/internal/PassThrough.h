#pragma once
// IOCTL_SCSI_PASS_THROUGH_DIRECT as a port or a disk carries it out: the request block checked
// for size and form before it is read, the command handed to the addressed unit, its data
// written into the caller's locked buffer and its sense data behind the block.
#include "platform/storage/ScsiIoctl.h"
#include "platform/storage/StorageProfile.h"

#include <functional>
#include <span>
#include <vector>

namespace platform::storage {

// How a unit answered one command.
struct ScsiAnswer {
    DWORD callStatus = 0; // not 0: the command never reached a unit (the call fails with it)
    BYTE scsiStatus = SCSISTAT_GOOD;
    std::vector<BYTE> data; // data in, at most what the command asked for
    std::vector<BYTE> sense;
};

// The addressed unit's answer to a command; `request` has been checked, `cdb` is its CdbLength bytes.
using ScsiExecutor =
    std::function<ScsiAnswer(const SCSI_PASS_THROUGH_DIRECT& request, std::span<const BYTE> cdb)>;

DWORD PassThroughDirect(const void* in, DWORD inSize, void* out, DWORD outSize, DWORD& returned,
                        DWORD alignmentMask, const ScsiExecutor& execute);

// The answers every unit gives: GOOD without data, and CHECK CONDITION for a command it does not
// know (ILLEGAL REQUEST, invalid operation code).
ScsiAnswer GoodAnswer(std::vector<BYTE> data = {});
ScsiAnswer IllegalRequest();

// REQUEST SENSE (no sense to report) and TEST UNIT READY, which every unit answers; nullopt-like
// false for any other command.
bool AnswerCommonCommand(std::span<const BYTE> cdb, ScsiAnswer& answer);

// The units of a port: the array controller's identify command, INQUIRY and the common commands.
ScsiAnswer AnswerPortUnit(const StoragePortDef& port, const SCSI_PASS_THROUGH_DIRECT& request,
                          std::span<const BYTE> cdb);

} // namespace platform::storage
