#pragma once
// Kernel-object handles: what CreateFileW, CreateNamedPipeW and the other opening operations
// return, and the operations every kind of object answers through them (ReadFile, WriteFile,
// FlushFileBuffers, DeviceIoControl, CloseHandle). Each family implements its objects as a KernelObject; the
// table keeps them alive while a handle or a running operation refers to them.
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WinTypes.h"

#include <memory>

struct OVERLAPPED; // overlapped I/O is not offered: every pointer to one must be null
using LPOVERLAPPED = OVERLAPPED*;

namespace platform {

class KernelObject {
public:
    virtual ~KernelObject() = default;

    // Win32 errors; the defaults answer ERROR_INVALID_FUNCTION for an object that cannot.
    virtual DWORD Read(void* buffer, DWORD size, DWORD& read);
    virtual DWORD Write(const void* data, DWORD size, DWORD& written);
    virtual DWORD Flush();
    // A device's control request (DeviceIoControl); `returned` gets the bytes written to `out`.
    virtual DWORD DeviceControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                                DWORD& returned);
    // Runs when the handle is closed, before the object goes once nobody uses it any more:
    // operations still waiting on it end.
    virtual void Close() {}
};

// A new handle for `object`; null when the table is full.
HANDLE InsertHandle(std::shared_ptr<KernelObject> object);

// The object behind `handle`; null for a handle that is not open.
std::shared_ptr<KernelObject> ObjectOf(HANDLE handle);

template <typename T> std::shared_ptr<T> ObjectAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(ObjectOf(handle));
}

} // namespace platform

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped);
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped);
BOOL FlushFileBuffers(HANDLE hFile);
BOOL CloseHandle(HANDLE hObject);

namespace platform {

// The empty value of a handle that CreateFileW or CreateNamedPipeW returns.
inline HANDLE NoFileHandle() {
    return INVALID_HANDLE_VALUE;
}

// Owners of kernel-object handles: one that CreateFileW or CreateNamedPipeW opened (empty:
// INVALID_HANDLE_VALUE), and one that an operation gave through an out parameter (empty: null).
using UniqueFileHandle = UniqueHandle<HANDLE, &CloseHandle, &NoFileHandle>;
using UniqueKernelHandle = UniqueHandle<HANDLE, &CloseHandle>;

} // namespace platform
