/*
 * Backs the local heap with malloc and free, so a local handle is the block's own address and
 * LocalFree takes LocalAlloc's blocks or null.
 */
#include "platform/win32/LocalMemory.h"

#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"

#include <cstdlib>
#include <cstring>

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) {
    // LMEM_FIXED is 0, so LMEM_ZEROINIT is the only bit that may be set.
    if ((flags & ~LMEM_ZEROINIT) != 0) {
        return platform::Fail(ERROR_INVALID_PARAMETER, nullptr);
    }
    // A block of 0 bytes is still a distinct block that LocalFree accepts.
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (block == nullptr) {
        return platform::Fail(ERROR_NOT_ENOUGH_MEMORY, nullptr);
    }
    if ((flags & LMEM_ZEROINIT) != 0) {
        // Clears only the requested bytes, so the one-byte block behind a 0-byte request is left
        // as malloc gave it.
        std::memset(block, 0, bytes);
    }
    return block;
}

HLOCAL LocalFree(HLOCAL memory) {
    std::free(memory);
    return nullptr;
}
