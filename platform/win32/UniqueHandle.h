#pragma once
// The owner of one platform handle or buffer (an SC_HANDLE, an HKEY, a buffer the network calls
// allocated, ...): `Close` is called on it when the owner goes, on every path out of a scope.
// Move-only. Closing keeps the thread's last error as it was: an operation reads the error of
// the step that failed after its owners have gone.
//
//   using ServiceHandle = UniqueHandle<SC_HANDLE, &CloseServiceHandle>;
//
// `Empty` gives the value that holds nothing: the type's zero by default, a function for a
// family whose empty handle is another value (files: INVALID_HANDLE_VALUE).
#include "platform/win32/LastError.h"

#include <utility>

namespace platform {

template <class Handle> constexpr Handle ZeroHandle() {
    return Handle{};
}

template <class Handle, auto Close, auto Empty = &ZeroHandle<Handle>> class UniqueHandle {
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
    explicit operator bool() const { return m_handle != Empty(); }
    // For an operation that returns the handle through an out parameter: closes what is held and
    // lends the empty place to be filled.
    Handle* Receive() {
        Reset();
        return &m_handle;
    }
    // Hands the handle over to the caller, who closes it; the owner holds nothing after.
    Handle Release() { return std::exchange(m_handle, Empty()); }
    // Closes the handle held, if any, and takes `handle`.
    void Reset(Handle handle = Empty()) {
        const Handle previous = std::exchange(m_handle, handle);
        if (previous != Empty() && previous != handle) {
            const DWORD lastError = GetLastError();
            Close(previous);
            SetLastError(lastError);
        }
    }

private:
    Handle m_handle = Empty();
};

} // namespace platform
