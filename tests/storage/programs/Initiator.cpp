// A process of a lab computer (VTARN_LAB, VTARN_COMPUTER) that sends reservation requests to its
// drives, one a word pair: "reserve E", "release E", "reset-bus E", "reset-device E"; it prints
// the Win32 status of each on a line of its own. "hold E" reserves E, prints the status and then
// waits to be killed, as an initiator that dies holding a reservation.
#include "platform/devices/DeviceIoControl.h"
#include "platform/files/CreateFile.h"
#include "platform/storage/DiskIoctl.h"
#include "platform/storage/StorageIoctl.h"
#include "platform/win32/LastError.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: storage_initiator (reserve|release|reset-bus|reset-device|hold) LETTER ...\n");
    return 2;
}

DWORD Send(char letter, DWORD code) {
    std::u16string path = u"\\\\.\\";
    path += static_cast<char16_t>(letter);
    path += u':';
    platform::UniqueFileHandle drive(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                                 0, nullptr));
    if (!drive) {
        return GetLastError();
    }
    STORAGE_BUS_RESET_REQUEST reset{0};
    bool isReset = code == IOCTL_STORAGE_RESET_BUS || code == IOCTL_STORAGE_RESET_DEVICE;
    DWORD returned = 0;
    BOOL ok = DeviceIoControl(drive.Get(), code, isReset ? &reset : nullptr, isReset ? sizeof(reset) : 0,
                              isReset ? &reset : nullptr, isReset ? sizeof(reset) : 0, &returned, nullptr);
    return ok ? ERROR_SUCCESS : GetLastError();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc % 2 != 1) {
        return Usage();
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string command = argv[i];
        std::string letter = argv[i + 1];
        if (letter.size() != 1) {
            return Usage();
        }
        DWORD code = 0;
        if (command == "reserve" || command == "hold") {
            code = IOCTL_DISK_RESERVE;
        } else if (command == "release") {
            code = IOCTL_DISK_RELEASE;
        } else if (command == "reset-bus") {
            code = IOCTL_STORAGE_RESET_BUS;
        } else if (command == "reset-device") {
            code = IOCTL_STORAGE_RESET_DEVICE;
        } else {
            return Usage();
        }
        std::printf("%u\n", Send(letter[0], code));
        std::fflush(stdout);
        if (command == "hold") {
            for (;;) {
                ::pause();
            }
        }
    }
    return 0;
}
