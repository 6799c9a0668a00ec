#pragma once
// Owners for what a probe opens (device handles, registry keys, service handles, global blocks
// and their locks), so that every path out of a probe releases them. Releasing keeps the
// thread's last error as it was: a probe reads the error of the step that failed after its
// owners have gone.
#include "platform/files/Handle.h"
#include "platform/memory/GlobalMemory.h"
#include "platform/memory/LockedMemory.h"
#include "platform/registry/Registry.h"
#include "platform/services/Service.h"
#include "platform/win32/LastError.h"

namespace agent::probes {

template <class Handle, auto Release, auto Empty> class Scoped {
public:
    Scoped() = default;
    explicit Scoped(Handle handle) : m_handle(handle) {}
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;
    ~Scoped() {
        if (m_handle != Empty()) {
            const DWORD lastError = GetLastError();
            Release(m_handle);
            SetLastError(lastError);
        }
    }

    Handle Get() const { return m_handle; }
    Handle* Receive() { return &m_handle; }
    explicit operator bool() const { return m_handle != Empty(); }

private:
    Handle m_handle = Empty();
};

inline HANDLE NoFile() {
    return INVALID_HANDLE_VALUE;
}
template <class T> constexpr T Null() {
    return nullptr;
}
inline void FreeGlobal(HGLOBAL block) {
    GlobalFree(block);
}

using ScopedFile = Scoped<HANDLE, &CloseHandle, &NoFile>;
using ScopedKey = Scoped<HKEY, &RegCloseKey, &Null<HKEY>>;
using ScopedService = Scoped<SC_HANDLE, &CloseServiceHandle, &Null<SC_HANDLE>>;
using ScopedGlobal = Scoped<HGLOBAL, &FreeGlobal, &Null<HGLOBAL>>;

// A VirtualLock held for the owner's life.
class ScopedLock {
public:
    ScopedLock(void* address, SIZE_T size)
        : m_address(address), m_size(size), m_locked(VirtualLock(address, size)) {}
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;
    ~ScopedLock() {
        if (m_locked) {
            const DWORD lastError = GetLastError();
            VirtualUnlock(m_address, m_size);
            SetLastError(lastError);
        }
    }
    bool Locked() const { return m_locked; }

private:
    void* m_address;
    SIZE_T m_size;
    bool m_locked;
};

} // namespace agent::probes
