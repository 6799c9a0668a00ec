#pragma once
// Owners for what a probe opens (device handles, registry keys, service handles, global blocks
// and their locks), so that every path out of a probe releases them: the platform's owner for
// handles, and one for a locked range. Releasing keeps the
// thread's last error as it was: a probe reads the error of the step that failed after its
// owners have gone.
#include "platform/files/Handle.h"
#include "platform/memory/GlobalMemory.h"
#include "platform/memory/LockedMemory.h"
#include "platform/registry/Registry.h"
#include "platform/services/Service.h"
#include "platform/win32/LastError.h"
#include "platform/win32/UniqueHandle.h"

namespace agent::probes {

inline void FreeGlobal(HGLOBAL block) {
    GlobalFree(block);
}

using ScopedFile = platform::UniqueFileHandle;
using ScopedKey = platform::UniqueRegistryKey;
using ScopedService = platform::UniqueServiceHandle;
using ScopedGlobal = platform::UniqueHandle<HGLOBAL, &FreeGlobal>;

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
