/*
 * Serves IOCTL_SCSI_PASS_THROUGH_DIRECT by checking the caller's request block, handing the CDB to
 * a ScsiExecutor and writing the answer back. The answer's data goes to the caller's DataBuffer
 * and its sense bytes go after the block in `out`. ScsiAnswer is the shared result: a non-zero
 * callStatus fails the whole call, while scsiStatus, data and sense are copied into the reply. The
 * port executor, AnswerPortUnit, tries the common commands first, then INQUIRY, then the array
 * controller's identify command, and ends with ILLEGAL REQUEST.
 */
#include "platform/storage/internal/PassThrough.h"

#include "platform/memory/LockedMemory.h"
#include "platform/storage/ArrayController.h"
#include "platform/storage/internal/ScsiUnits.h"
#include "platform/win32/WinError.h"

#include <algorithm>
#include <cstring>

namespace platform::storage {
namespace {

// Largest DataTransferLength a request may carry; larger ones are refused before any unit sees the
// command.
constexpr DWORD kMaximumTransferLength = 0x10000;
constexpr BYTE kFixedSenseFormat = 0x70;
// The additional sense length counts the bytes after byte 7 of the fixed-format block.
constexpr BYTE kSenseAdditionalLength = kSenseDataLength - 8;
constexpr BYTE SCSI_SENSE_ILLEGAL_REQUEST = 0x05;
constexpr BYTE kInvalidOperationCode = 0x20; // additional sense code
constexpr BYTE kInvalidFieldInCdb = 0x24;

// Fixed-format sense: byte 0 is the response code, byte 2 the sense key, byte 7 the additional
// length and byte 12 the additional sense code. Byte 13, the qualifier, stays 0. kSenseDataLength
// must exceed 12.
std::vector<BYTE> SenseData(BYTE key, BYTE code) {
    std::vector<BYTE> sense(kSenseDataLength, 0);
    sense[0] = kFixedSenseFormat;
    sense[2] = key;
    sense[7] = kSenseAdditionalLength;
    sense[12] = code;
    return sense;
}

// callStatus stays 0, so the call itself succeeds and the caller sees CHECK CONDITION in
// ScsiStatus, with ILLEGAL REQUEST sense and no data.
ScsiAnswer CheckCondition(BYTE code) {
    ScsiAnswer answer;
    answer.scsiStatus = SCSISTAT_CHECK_CONDITION;
    answer.sense = SenseData(SCSI_SENSE_ILLEGAL_REQUEST, code);
    return answer;
}

// The transfer length of a 6-byte command (byte 4) bounds its data.
std::vector<BYTE> Allocated(const BYTE* data, std::size_t size, std::span<const BYTE> cdb) {
    // For example, an INQUIRY with byte 4 set to 5 gets only the first 5 of its bytes, and byte 4
    // set to 255 gets all `size` bytes. A CDB of 4 bytes or fewer gets no data.
    std::size_t length = cdb.size() > 4 ? std::min<std::size_t>(size, cdb[4]) : 0;
    return std::vector<BYTE>(data, data + length);
}

// Only the 16-byte form matches. The length check also guarantees that bytes 7 to 9 exist before
// they are read.
bool IsIdentifyCommand(std::span<const BYTE> cdb) {
    return cdb.size() == 16 && cdb[0] == kArrayCommandOperation && cdb[1] == kArrayCommandRead &&
           cdb[7] == kArrayCommandIdentify;
}

ScsiAnswer Identify(const ScsiDeviceDef& controller, std::span<const BYTE> cdb) {
    // A CDB that names a bus other than the controller's own is refused as an invalid field.
    if (cdb[kArrayCommandBusIndex] != controller.bus) {
        return CheckCondition(kInvalidFieldInCdb);
    }
    // A controller defined with a non-GOOD status answers with that status alone, with no data and
    // no sense.
    if (controller.scsiStatus != SCSISTAT_GOOD) {
        ScsiAnswer answer;
        answer.scsiStatus = controller.scsiStatus;
        return answer;
    }
    std::vector<BYTE> data(kArrayIdentifyLength, 0);
    // The product field is blanked first, so a shorter text is blank-padded and a longer one is
    // cut at the field width.
    std::memset(data.data() + kArrayBoxProductOffset, ' ', kArrayBoxProductLength);
    std::memcpy(data.data() + kArrayBoxProductOffset, controller.boxProduct.data(),
                std::min<std::size_t>(controller.boxProduct.size(), kArrayBoxProductLength));
    data[kArrayBoxPresentOffset] = controller.boxPresent ? 1 : 0;
    // Bytes 8 and 9 hold a big-endian allocation length. For example, 0x01 and 0x00 ask for 256
    // bytes, so the data is cut to at most 256. A value of 0 yields empty data.
    std::size_t asked = (static_cast<std::size_t>(cdb[8]) << 8) | cdb[9];
    data.resize(std::min(data.size(), asked));
    return GoodAnswer(std::move(data));
}

} // namespace

// callStatus 0 and the default GOOD status; data is empty unless given.
ScsiAnswer GoodAnswer(std::vector<BYTE> data) {
    ScsiAnswer answer;
    answer.data = std::move(data);
    return answer;
}

ScsiAnswer IllegalRequest() {
    return CheckCondition(kInvalidOperationCode);
}

// Reads cdb[0], so the CDB must not be empty; PassThroughDirect guarantees at least one byte.
// `answer` is left unchanged when this returns false.
bool AnswerCommonCommand(std::span<const BYTE> cdb, ScsiAnswer& answer) {
    if (cdb[0] == SCSIOP_TEST_UNIT_READY) {
        answer = GoodAnswer();
        return true;
    }
    if (cdb[0] == SCSIOP_REQUEST_SENSE) {
        // Reports NO SENSE with code 0, cut to the CDB's allocation length.
        std::vector<BYTE> sense = SenseData(SCSI_SENSE_NO_SENSE, 0);
        answer = GoodAnswer(Allocated(sense.data(), sense.size(), cdb));
        return true;
    }
    return false;
}

ScsiAnswer AnswerPortUnit(const StoragePortDef& port, const SCSI_PASS_THROUGH_DIRECT& request,
                          std::span<const BYTE> cdb) {
    // A PathId beyond the port's buses is refused even if a device definition names that bus. A
    // non-zero callStatus makes PassThroughDirect fail without writing a reply.
    const ScsiDeviceDef* unit = FindUnit(port, request.PathId, request.TargetId, request.Lun);
    if (request.PathId >= port.buses || unit == nullptr) {
        ScsiAnswer absent;
        absent.callStatus = ERROR_DEVICE_NOT_CONNECTED; // the selection timed out
        return absent;
    }
    ScsiAnswer answer;
    // Common commands come first, so TEST UNIT READY and REQUEST SENSE answer the same for every
    // unit type.
    if (AnswerCommonCommand(cdb, answer)) {
        return answer;
    }
    if (cdb[0] == SCSIOP_INQUIRY) {
        std::array<BYTE, kInquiryDataLength> inquiry = StandardInquiry(*unit);
        return GoodAnswer(Allocated(inquiry.data(), inquiry.size(), cdb));
    }
    // The identify command is answered only by array controllers; other unit types fall through to
    // ILLEGAL REQUEST.
    if (unit->type == ScsiDeviceType::ArrayController && IsIdentifyCommand(cdb)) {
        return Identify(*unit, cdb);
    }
    return IllegalRequest();
}

DWORD PassThroughDirect(const void* in, DWORD inSize, void* out, DWORD outSize, DWORD& returned,
                        DWORD alignmentMask, const ScsiExecutor& execute) {
    // Cleared first, so every early failure reports zero bytes returned.
    returned = 0;
    if (in == nullptr || inSize < sizeof(SCSI_PASS_THROUGH_DIRECT)) {
        return ERROR_INVALID_PARAMETER;
    }
    SCSI_PASS_THROUGH_DIRECT request;
    // The fields are read and later rewritten in this local copy, and the finished block is then
    // copied to `out`. This also holds when `out` and `in` are the same buffer.
    std::memcpy(&request, in, sizeof(request));
    // `out` must hold at least a whole block, because the reply rewrites it.
    if (out == nullptr || outSize < sizeof(SCSI_PASS_THROUGH_DIRECT)) {
        return ERROR_INSUFFICIENT_BUFFER;
    }
    // CdbLength must be between 1 and the size of Cdb, and DataIn must be one of the three
    // directions up to SCSI_IOCTL_DATA_UNSPECIFIED.
    if (request.Length != sizeof(SCSI_PASS_THROUGH_DIRECT) || request.CdbLength == 0 ||
        request.CdbLength > sizeof(request.Cdb) || request.DataIn > SCSI_IOCTL_DATA_UNSPECIFIED ||
        request.DataTransferLength > kMaximumTransferLength) {
        return ERROR_INVALID_PARAMETER;
    }
    // The sense area must start after the block and end within `out`.
    if (request.SenseInfoLength != 0) {
        if (request.SenseInfoOffset < sizeof(SCSI_PASS_THROUGH_DIRECT)) {
            return ERROR_INVALID_PARAMETER;
        }
        // Subtracting, instead of adding offset and length, avoids overflow; the first test keeps
        // the subtraction from wrapping. For example, with outSize 64, offset 48 and length 32, 32
        // > 16 gives ERROR_INSUFFICIENT_BUFFER.
        if (request.SenseInfoOffset > outSize ||
            request.SenseInfoLength > outSize - request.SenseInfoOffset) {
            return ERROR_INSUFFICIENT_BUFFER;
        }
    }
    // With mask 3, any buffer address that is not a multiple of 4 fails. Requests with no data
    // skip the test.
    if (request.DataTransferLength != 0 && (request.DataBuffer & alignmentMask) != 0) {
        return ERROR_INVALID_PARAMETER; // the buffer breaks the adapter's alignment
    }
    ScsiAnswer answer = execute(request, std::span<const BYTE>(request.Cdb, request.CdbLength));
    // Nothing has been written to `out` or to the data buffer yet, and `returned` is still 0.
    if (answer.callStatus != ERROR_SUCCESS) {
        return answer.callStatus;
    }
    DWORD transferred = 0;
    // Only data-in requests copy data; DATA_OUT and UNSPECIFIED requests report 0 bytes
    // transferred. For example, a 36-byte answer to a 255-byte request moves 36 bytes.
    if (request.DataIn == SCSI_IOCTL_DATA_IN && request.DataTransferLength != 0) {
        transferred =
            static_cast<DWORD>(std::min<std::size_t>(answer.data.size(), request.DataTransferLength));
        if (transferred != 0 &&
            !platform::WriteLockedMemory(request.DataBuffer, answer.data.data(), transferred)) {
            return ERROR_NOACCESS;
        }
    }
    // The reply replaces the caller's lengths with the amounts actually moved.
    request.ScsiStatus = answer.scsiStatus;
    request.DataTransferLength = transferred;
    // Sense is cut to the caller's SenseInfoLength. It is 0 when no sense was asked for, so
    // SenseInfoOffset, unchecked in that case, is never used.
    DWORD senseBytes =
        static_cast<DWORD>(std::min<std::size_t>(answer.sense.size(), request.SenseInfoLength));
    request.SenseInfoLength = static_cast<UCHAR>(senseBytes);
    BYTE* reply = static_cast<BYTE*>(out);
    std::memcpy(reply, &request, sizeof(request));
    returned = sizeof(request);
    if (senseBytes != 0) {
        std::memcpy(reply + request.SenseInfoOffset, answer.sense.data(), senseBytes);
        // `returned` then runs to the end of the sense bytes; any gap between the block and
        // SenseInfoOffset is left as it was.
        returned = request.SenseInfoOffset + senseBytes;
    }
    return ERROR_SUCCESS;
}

} // namespace platform::storage
