/*
 * Builds SRB_IO_CONTROL miniport requests and sends them with IOCTL_SCSI_MINIPORT, the header and
 * the driver's answer sharing one buffer. The fibre channel driver's version and the Emulex
 * driver's revision text are then read from that buffer at fixed offsets. Three fixed request
 * descriptions supply signature, timeout, control code and data length. Send sizes the buffer as
 * the header plus the data length, which keeps those offsets inside it. The controller probe only
 * asks whether the driver accepts the request.
 */
#include "agent/probes/storage/MiniportRequest.h"

#include "agent/coordination/RecordBytes.h"
#include "platform/devices/DeviceIoControl.h"
#include "platform/storage/MiniportRequests.h"
#include "platform/storage/ScsiIoctl.h"
#include "platform/text/CodePage.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace agent::probes {
namespace {

using coordination::GetLittleEndian;

constexpr std::size_t kMaxRevisionChars = 256;

struct MiniportRequest {
    // Exactly sizeof(SRB_IO_CONTROL::Signature) bytes are copied from here, with no stop at a
    // terminator.
    const char* signature; // 8 bytes
    ULONG timeout;         // seconds
    ULONG controlCode;
    DWORD dataLength;
};

constexpr MiniportRequest kControllerProbe{kFcmpSignature, 10, FCMP_CONTROL_PROBE, kFcmpProbeDataLength};
constexpr MiniportRequest kDriverVersion{kFcmpSignature, 10, FCMP_CONTROL_DRIVER_VERSION,
                                         kFcmpVersionDataLength};
constexpr MiniportRequest kEmulexRevision{kLp6000Signature, 30, LP6000_CONTROL_DRIVER_REVISION,
                                          kLp6000RevisionDataLength};

// Sends `request` to `device`; the buffer (header and data) holds the driver's answer. False
// when the driver refuses it.
bool Send(HANDLE device, const MiniportRequest& request, std::vector<BYTE>& buffer) {
    // Every call zeroes the whole buffer, so the data area starts at zero whatever an earlier
    // request left.
    buffer.assign(sizeof(SRB_IO_CONTROL) + request.dataLength, 0);
    SRB_IO_CONTROL header{};
    header.HeaderLength = sizeof(SRB_IO_CONTROL);
    std::memcpy(header.Signature, request.signature, sizeof(header.Signature));
    header.Timeout = request.timeout;
    header.ControlCode = request.controlCode;
    header.ReturnCode = 0;
    header.Length = request.dataLength;
    // The header goes at the buffer's start. The same buffer is passed in and out, so the driver's
    // answer replaces it.
    std::memcpy(buffer.data(), &header, sizeof(header));
    DWORD returned = 0;
    const auto size = static_cast<DWORD>(buffer.size());
    return DeviceIoControl(device, IOCTL_SCSI_MINIPORT, buffer.data(), size, buffer.data(), size, &returned,
                           nullptr) != FALSE;
}

} // namespace

bool ProbeFibreController(HANDLE device) {
    std::vector<BYTE> buffer;
    return Send(device, kControllerProbe, buffer);
}

std::optional<DriverVersion> ReadFibreDriverVersion(HANDLE device) {
    std::vector<BYTE> buffer;
    if (!Send(device, kDriverVersion, buffer)) {
        return std::nullopt;
    }
    // Checks at compile time that two bytes at the minor version's offset lie inside the buffer
    // Send sizes.
    static_assert(kFcmpMinorVersionOffset + 2 <= sizeof(SRB_IO_CONTROL) + kFcmpVersionDataLength);
    // Both fields are read as little-endian signed 16-bit values and widened to int, so a value of
    // 0x8000 or more comes out negative.
    return DriverVersion{GetLittleEndian<SHORT>(buffer.data(), kFcmpMajorVersionOffset),
                         GetLittleEndian<SHORT>(buffer.data(), kFcmpMinorVersionOffset)};
}

std::optional<std::u16string> ReadEmulexRevision(HANDLE device) {
    std::vector<BYTE> buffer;
    if (!Send(device, kEmulexRevision, buffer)) {
        return std::nullopt;
    }
    // The text ends at its NUL, at the buffer's end, or after kMaxRevisionChars characters.
    const auto* text = reinterpret_cast<const CHAR*>(buffer.data() + kLp6000RevisionOffset);
    // For example, if 300 bytes follow the offset, only the first 256 are searched for a NUL; with
    // none found, all 256 are converted.
    const std::size_t room = std::min(buffer.size() - kLp6000RevisionOffset, kMaxRevisionChars);
    const std::size_t length = static_cast<std::size_t>(std::find(text, text + room, '\0') - text);
    // A driver that answered with empty text gives an empty string, not nullopt.
    if (length == 0) {
        return std::u16string();
    }
    // Each source byte yields at most one UTF-16 unit, so length units are enough room.
    std::u16string revision(length, u'\0');
    const int converted = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, static_cast<int>(length),
                                              revision.data(), static_cast<int>(revision.size()));
    // A failed conversion returns 0, which leaves an empty string.
    revision.resize(static_cast<std::size_t>(std::max(converted, 0)));
    return revision;
}

} // namespace agent::probes
