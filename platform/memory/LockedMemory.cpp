/*
 * Records locked ranges inside global heap blocks, and lets a simulated driver copy into memory
 * only through them. VirtualLock and VirtualUnlock add or remove an exact (offset, size) pair in
 * the block's lock set, under the shared table mutex. WriteLockedMemory finds the block again and
 * copies only when one recorded range covers the whole target.
 */
#include "platform/memory/LockedMemory.h"

#include "platform/memory/internal/MemoryBlocks.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"

#include <cstring>

namespace {

BOOL Finish(DWORD status) {
    // The last error is set on success as well, to ERROR_SUCCESS.
    SetLastError(status);
    return status == ERROR_SUCCESS ? TRUE : FALSE;
}

} // namespace

BOOL VirtualLock(LPVOID lpAddress, SIZE_T dwSize) {
    if (lpAddress == nullptr || dwSize == 0) {
        return Finish(ERROR_INVALID_PARAMETER);
    }
    platform::memory::MemoryBlocks& blocks = platform::memory::Blocks();
    std::lock_guard lock(blocks.mutex);
    auto address = reinterpret_cast<std::uintptr_t>(lpAddress);
    auto* block = blocks.BlockOf(address, dwSize);
    if (block == nullptr) {
        return Finish(ERROR_NOACCESS);
    }
    // Inserting an equal pair again changes nothing, so one unlock undoes any number of identical
    // locks.
    block->second.locks.insert({address - block->first, dwSize});
    return Finish(ERROR_SUCCESS);
}

BOOL VirtualUnlock(LPVOID lpAddress, SIZE_T dwSize) {
    platform::memory::MemoryBlocks& blocks = platform::memory::Blocks();
    std::lock_guard lock(blocks.mutex);
    auto address = reinterpret_cast<std::uintptr_t>(lpAddress);
    auto* block = blocks.BlockOf(address, dwSize);
    // Only the exact pair that was locked is erased; unlocking a part of a locked range, or a
    // larger one, fails.
    if (block == nullptr || block->second.locks.erase({address - block->first, dwSize}) == 0) {
        return Finish(ERROR_NOT_LOCKED);
    }
    return Finish(ERROR_SUCCESS);
}

namespace platform {

bool WriteLockedMemory(DWORD address, const void* data, SIZE_T size) {
    memory::MemoryBlocks& blocks = memory::Blocks();
    std::lock_guard lock(blocks.mutex); // the block stays mapped while it is written
    auto* block = blocks.BlockOf(address, size);
    // An empty write is refused even inside a block.
    if (block == nullptr || size == 0) {
        return false;
    }
    std::size_t offset = address - block->first;
    for (const auto& [start, length] : block->second.locks) {
        // Example: lock (offset 0, length 64); a write at offset 16 of 48 bytes fits (48 <= 64 -
        // 16), but 49 bytes is refused. Subtractions avoid overflowing sums.
        if (start <= offset && offset - start <= length && size <= length - (offset - start)) {
            std::memcpy(reinterpret_cast<void*>(block->first + offset), data, size);
            return true;
        }
    }
    return false;
}

} // namespace platform
