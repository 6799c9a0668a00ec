#pragma once
// The owner of one platform handle or buffer (an SC_HANDLE, an HKEY, a buffer the network calls
// allocated, ...): `Close` is called on it when the owner goes, on every path out of a scope.
// Move-only. Closing keeps the thread's last error as it was: an operation reads the error of
// the step that failed after its owners have gone.
//
//   using ServiceHandle = UniqueHandle<SC_HANDLE, &CloseServiceHandle>;
#include "platform/win32/LastError.h"

#include <utility>

namespace platform {

template <class Handle, auto Close> class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : m_handle(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : m_handle(other.Release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        Reset(other.Release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { Reset(); }

    Handle Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != Handle{}; }
    // For an operation that returns the handle through an out parameter: closes what is held and
    // lends the empty place to be filled.
    Handle* Receive() {
        Reset();
        return &m_handle;
    }
    // Hands the handle over to the caller, who closes it; the owner holds nothing after.
    Handle Release() { return std::exchange(m_handle, Handle{}); }
    // Closes the handle held, if any, and takes `handle`.
    void Reset(Handle handle = Handle{}) {
        const Handle previous = std::exchange(m_handle, handle);
        if (previous != Handle{} && previous != handle) {
            const DWORD lastError = GetLastError();
            Close(previous);
            SetLastError(lastError);
        }
    }

private:
    Handle m_handle{};
};

} // namespace platform
