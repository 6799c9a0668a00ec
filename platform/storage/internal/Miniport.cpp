/*
 * Answers IOCTL_SCSI_MINIPORT for one storage port. AnswerMiniport checks the SRB_IO_CONTROL
 * header and the buffer sizes, then copies the request into a reply buffer. It passes that buffer
 * to AnswerFcmp or AnswerLp6000, chosen by both the port's miniport driver and the request's
 * signature. Those functions write their answers into the reply at fixed offsets. Only on success
 * is ReturnCode zeroed and the header plus data copied out.
 */
#include "platform/storage/internal/Miniport.h"

#include "platform/storage/MiniportRequests.h"
#include "platform/storage/ScsiIoctl.h"
#include "platform/win32/WinError.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform::storage {
namespace {

// All eight bytes are compared, so the zero padding after the driver's name must match too.
bool SignatureIs(const SRB_IO_CONTROL& header, const char (&signature)[8]) {
    return std::memcmp(header.Signature, signature, sizeof(header.Signature)) == 0;
}

// memcpy writes at any offset regardless of alignment, storing the value in the native
// little-endian order the records use.
void PutShort(std::vector<BYTE>& reply, DWORD offset, SHORT value) {
    std::memcpy(reply.data() + offset, &value, sizeof(value));
}

// The request's answer written into `reply` (the request's own bytes); a Win32 error when the
// driver refuses it.
DWORD AnswerFcmp(const StoragePortDef& port, const SRB_IO_CONTROL& header, std::vector<BYTE>& reply) {
    switch (header.ControlCode) {
    case FCMP_CONTROL_PROBE:
        if (header.Length < kFcmpProbeDataLength) {
            return ERROR_INVALID_PARAMETER;
        }
        // The probe writes no data, so the reply keeps the caller's bytes.
        return port.probe ? ERROR_SUCCESS : ERROR_IO_DEVICE;
    case FCMP_CONTROL_DRIVER_VERSION:
        if (header.Length < kFcmpVersionDataLength) {
            return ERROR_INVALID_PARAMETER;
        }
        if (!port.driverVersion) {
            return ERROR_INVALID_FUNCTION;
        }
        PutShort(reply, kFcmpMajorVersionOffset, port.driverVersion->first);
        PutShort(reply, kFcmpMinorVersionOffset, port.driverVersion->second);
        return ERROR_SUCCESS;
    default:
        return ERROR_INVALID_FUNCTION;
    }
}

DWORD AnswerLp6000(const StoragePortDef& port, const SRB_IO_CONTROL& header, std::vector<BYTE>& reply) {
    if (header.ControlCode != LP6000_CONTROL_DRIVER_REVISION) {
        return ERROR_INVALID_FUNCTION;
    }
    if (header.Length < kLp6000RevisionDataLength) {
        return ERROR_INVALID_PARAMETER;
    }
    const std::string& revision = port.revision.value_or("");
    std::memset(reply.data() + kLp6000RevisionOffset, 0, header.Length);
    // At most Length - 1 bytes are copied after the memset, so the text always ends with a zero
    // byte. Example: with Length 4, "1.30a1" comes back as "1.3".
    std::memcpy(reply.data() + kLp6000RevisionOffset, revision.data(),
                std::min<std::size_t>(revision.size(), header.Length - 1));
    return ERROR_SUCCESS;
}

} // namespace

DWORD AnswerMiniport(const StoragePortDef& port, const void* in, DWORD inSize, void* out, DWORD outSize,
                     DWORD& returned) {
    returned = 0;
    SRB_IO_CONTROL header{};
    if (in == nullptr || inSize < sizeof(header)) {
        return ERROR_INSUFFICIENT_BUFFER;
    }
    std::memcpy(&header, in, sizeof(header));
    // HeaderLength must be exactly 28, the size of SRB_IO_CONTROL.
    if (header.HeaderLength != sizeof(header)) {
        return ERROR_INVALID_PARAMETER;
    }
    DWORD total = sizeof(header) + header.Length;
    // Length is checked against the input before total is relied on, so total never exceeds
    // inSize. Example: with inSize 40, Length may be at most 12.
    if (header.Length > inSize - sizeof(header) || out == nullptr || outSize < total) {
        return ERROR_INSUFFICIENT_BUFFER;
    }
    // The reply starts as a copy of the request, so any byte a driver does not write comes back as
    // sent.
    std::vector<BYTE> reply(static_cast<const BYTE*>(in), static_cast<const BYTE*>(in) + total);
    // The status stays ERROR_INVALID_FUNCTION for a port with no driver or for a signature that
    // the port's driver does not answer.
    DWORD status = ERROR_INVALID_FUNCTION;
    if (port.miniport == MiniportDriver::Fcmp && SignatureIs(header, kFcmpSignature)) {
        status = AnswerFcmp(port, header, reply);
    } else if (port.miniport == MiniportDriver::Lp6000 && SignatureIs(header, kLp6000Signature)) {
        status = AnswerLp6000(port, header, reply);
    }
    // On failure nothing is written to out, and returned stays 0.
    if (status != ERROR_SUCCESS) {
        return status;
    }
    ULONG returnCode = 0;
    std::memcpy(reply.data() + offsetof(SRB_IO_CONTROL, ReturnCode), &returnCode, sizeof(returnCode));
    std::memcpy(out, reply.data(), total);
    returned = total;
    return ERROR_SUCCESS;
}

} // namespace platform::storage
