#include "agent/probes/storage/ArrayController.h"

#include "agent/probes/storage/PassThrough.h"
#include "platform/storage/ArrayController.h"
#include "platform/text/CodePage.h"
#include "platform/win32/WinError.h"

#include <algorithm>

namespace agent::probes {
namespace {

constexpr UCHAR kCdbLength = 16;
constexpr UCHAR kSenseLength = 32;
constexpr ULONG kTimeOut = 30; // seconds
constexpr BYTE kCdbByte13 = 0x0A;

} // namespace

DWORD IdentifyArrayController(HANDLE port, const InquiryEntry& controller, ULONG alignmentMask,
                              ArrayControllerAnswer& answer) {
    answer = {};
    ScsiCommand command;
    command.pathId = controller.pathId;
    command.targetId = controller.targetId;
    command.lun = controller.lun;
    command.cdb = {kArrayCommandOperation,
                   kArrayCommandRead,
                   0,
                   0,
                   0,
                   0,
                   static_cast<UCHAR>(controller.busIndex),
                   kArrayCommandIdentify,
                   static_cast<UCHAR>(kArrayIdentifyLength >> 8),
                   static_cast<UCHAR>(kArrayIdentifyLength & 0xFF),
                   0,
                   0,
                   0,
                   kCdbByte13,
                   0,
                   0};
    command.cdbLength = kCdbLength;
    command.senseLength = kSenseLength;
    command.transferLength = kArrayIdentifyLength;
    command.timeOut = kTimeOut;
    command.alignmentMask = alignmentMask;
    std::vector<BYTE> data;
    const DWORD status = SendScsiCommand(port, command, data);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    static_assert(kArrayBoxPresentOffset < kArrayIdentifyLength &&
                  kArrayBoxProductOffset + kArrayBoxProductLength <= kArrayIdentifyLength);
    answer.boxPresent = data[kArrayBoxPresentOffset] != 0;
    std::array<WCHAR, kArrayBoxProductLength> product{};
    const int converted = MultiByteToWideChar(
        CP_ACP, MB_PRECOMPOSED, reinterpret_cast<const CHAR*>(data.data() + kArrayBoxProductOffset),
        kArrayBoxProductLength, product.data(), kArrayBoxProductLength);
    answer.boxProduct.assign(product.data(), static_cast<std::size_t>(std::max(converted, 0)));
    return ERROR_SUCCESS;
}

} // namespace agent::probes
