/*
 * Builds a temporary lab on disk for the storage tests and gives them small helpers for talking to
 * devices. The constructor writes one shared fabric description and one machine description per
 * computer into the lab folder, and the tests then read the lab through Lab() and Folder().
 * OpenDevice, Control and MiniportRequest are used together: open a device path, build a request
 * buffer, and send it with one DeviceIoControl call. Control reports the Win32 status and the
 * bytes returned, so a test can check both the error code and the output.
 */
#include "tests/storage/StorageLab.h"

#include "platform/devices/DeviceIoControl.h"
#include "platform/files/CreateFile.h"
#include "platform/storage/ScsiIoctl.h"
#include "platform/win32/LastError.h"

#include <cstring>

namespace storagetest {
namespace {

// The disks shared by both computers. Alpha's second partition starts where its first one ends:
// 32256 + 1048576000 = 1048608256. Beta's single partition ends exactly at the disk size: 32256 +
// 2147451392 = 2147483648.
const char* const kFabric = R"([[disk]]
name = "alpha"
signature = 0xA1FA0001
[[disk.partition]]
offset = 32256
length = 1048576000
[[disk.partition]]
offset = 1048608256
length = 524288000
type = 0x06
file_system = "FAT"

[[disk]]
name = "beta"
signature = 0xBE7A0002
size = 2147483648
[[disk.partition]]
offset = 32256
length = 2147451392

[[disk]]
name = "ghost"
signature = 0x60570003
vanished = true
[[disk.partition]]
offset = 32256
length = 1048576

[[disk]]
name = "deaf"
signature = 0xDEAF0004
ignores_reservations = true
[[disk.partition]]
offset = 32256
length = 1048576

[[disk]]
name = "stuck"
signature = 0x57CC0005
reset_fails = true
[[disk.partition]]
offset = 32256
length = 1048576
)";

// E and F name the same fabric disk, alpha; F picks its second partition. Two scsi devices with
// 200 logical units each make up the 400-unit inventory.
const char* const kNode1 = R"([[drive]]
letter = "C"

[[drive]]
letter = "D"
type = "cdrom"

[[drive]]
letter = "E"
label = "ALPHA"
fabric_disk = "alpha"

[[drive]]
letter = "F"
fabric_disk = "alpha"
partition = 2

[[drive]]
letter = "G"
fabric_disk = "beta"

[[drive]]
letter = "H"
fabric_disk = "ghost"

[[drive]]
letter = "I"
fabric_disk = "deaf"

[[drive]]
letter = "J"
fabric_disk = "stuck"

[[storage_port]]
kind = "fibre_array"
driver_version = "2.4"
alignment_mask = 7
buses = 2

[[storage_port.device]]
bus = 1
target = 0
type = "array_controller"
revision = "0310"
box_product = "DORNHELM FA100"

[[storage_port.device]]
target = 1
luns = 4
product = "FA100 DISK"

[[storage_port]]
kind = "scsi"
miniport = "lp6000"
revision = "1.30a1"
buses = 2

[[storage_port.device]]
target = 3
luns = 200

[[storage_port.device]]
bus = 1
target = 3
luns = 200

[[storage_port.device]]
bus = 1
target = 9
type = "array_controller"
box_present = false
scsi_status = 0x08
)";

// The same fabric disks seen from a second computer, with beta under K instead of G. This computer
// has no F and no G.
const char* const kNode2 = R"([[drive]]
letter = "C"

[[drive]]
letter = "E"
fabric_disk = "alpha"

[[drive]]
letter = "K"
fabric_disk = "beta"

[[drive]]
letter = "H"
fabric_disk = "ghost"

[[drive]]
letter = "I"
fabric_disk = "deaf"

[[drive]]
letter = "J"
fabric_disk = "stuck"

[[storage_port]]
kind = "fibre_array"
)";

} // namespace

StorageLab::StorageLab() {
    m_lab.WriteStandard({27900, 27901, 27902}); // no computer is started: the ports stay unused
    m_lab.Write("fabric/disks.toml", kFabric);
    m_lab.Write("NODE1/machine.toml", kNode1);
    m_lab.Write("NODE2/machine.toml", kNode2);
}

// The "\\.\" prefix opens the name in the device namespace. Sharing read and write lets other
// handles, such as one held by another process, open the same device at the same time.
platform::UniqueFileHandle OpenDevice(const std::u16string& name) {
    std::u16string path = u"\\\\.\\" + name;
    return platform::UniqueFileHandle(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                                  0, nullptr));
}

// The 0xAA fill marks every output byte the driver did not write. The input is copied because
// DeviceIoControl takes a non-const buffer. Empty buffers are passed as null, and the last error
// is read right after the call, before anything else can change it.
ControlResult Control(HANDLE device, DWORD code, const std::vector<BYTE>& in, DWORD outSize) {
    ControlResult result;
    result.out.assign(outSize, 0xAA);
    std::vector<BYTE> input = in;
    BOOL ok = DeviceIoControl(device, code, input.empty() ? nullptr : input.data(),
                              static_cast<DWORD>(input.size()), outSize == 0 ? nullptr : result.out.data(),
                              outSize, &result.returned, nullptr);
    result.status = ok ? ERROR_SUCCESS : GetLastError();
    return result;
}

// Length counts only the data that follows the header, while HeaderLength counts the header
// itself. For example, dataLength 16 gives a buffer of sizeof(SRB_IO_CONTROL) + 16 bytes.
std::vector<BYTE> MiniportRequest(const char (&signature)[8], ULONG controlCode, ULONG dataLength) {
    SRB_IO_CONTROL header{};
    header.HeaderLength = sizeof(header);
    std::memcpy(header.Signature, signature, sizeof(header.Signature));
    header.Timeout = 10;
    header.ControlCode = controlCode;
    header.Length = dataLength;
    std::vector<BYTE> request(sizeof(header) + dataLength, 0);
    std::memcpy(request.data(), &header, sizeof(header));
    return request;
}

} // namespace storagetest
