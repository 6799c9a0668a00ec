/*
 * Opens storage ports and drive devices by device path for reading and writing, shared both ways,
 * and never creates them.
 */
#include "agent/probes/storage/StoragePort.h"

#include "platform/files/CreateFile.h"
#include "platform/text/WideFormat.h"

namespace agent::probes {
namespace {

ScopedFile OpenForReadingAndWriting(const std::u16string& path) {
    return ScopedFile(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
}

} // namespace

ScopedFile OpenStoragePort(int index) {
    ScopedFile port = OpenForReadingAndWriting(platform::FormatString(u"\\\\.\\FibreArray%d:0", index));
    // When the first name fails, the handle from the second open is returned whether or not it
    // opened.
    if (!port) {
        port = OpenForReadingAndWriting(platform::FormatString(u"\\\\.\\scsi%d:", index));
    }
    return port;
}

ScopedFile OpenDriveDevice(WCHAR letter) {
    return OpenForReadingAndWriting(platform::FormatString(u"\\\\.\\%c:", letter));
}

} // namespace agent::probes
