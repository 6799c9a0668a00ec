/*
 * Hands out fixed blocks from anonymous mappings and records each in the shared block table, so
 * that GlobalFree and the locking operations can find it by its address. GlobalAlloc maps whole
 * pages and then enters the block under the table's mutex. GlobalFree removes the entry under the
 * mutex and unmaps only after releasing it. BlockOf finds the one block that wholly holds an
 * address range; every caller shown holds the mutex while using it.
 */
#include "platform/memory/GlobalMemory.h"

#include "platform/memory/internal/MemoryBlocks.h"
#include "platform/win32/LastError.h"
#include "platform/win32/WinError.h"

#include <sys/mman.h>
#include <unistd.h>

namespace platform::memory {

std::pair<const std::uintptr_t, MemoryBlock>* MemoryBlocks::BlockOf(std::uintptr_t address,
                                                                    std::size_t size) {
    // upper_bound gives the first block starting after `address`, so the block just before it is
    // the only one that can hold the address.
    auto after = blocks.upper_bound(address);
    if (after == blocks.begin()) {
        return nullptr;
    }
    auto block = std::prev(after);
    std::size_t offset = address - block->first;
    // Subtracting instead of adding avoids overflow. Example: a 16-byte block at 0x1000 with
    // address 0x1008 gives offset 8; a size of 8 fits (8 <= 16 - 8), a size of 9 is refused.
    if (offset >= block->second.size || size > block->second.size - offset) {
        return nullptr;
    }
    return &*block;
}

MemoryBlocks& Blocks() {
    static MemoryBlocks* blocks = new MemoryBlocks; // blocks may be freed while the process ends
    return *blocks;
}

} // namespace platform::memory

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
    // Only GMEM_ZEROINIT may be set; GMEM_FIXED is zero, so GPTR passes too.
    if ((uFlags & ~GMEM_ZEROINIT) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A zero-byte request still gets a block of its own, one byte long.
    std::size_t size = dwBytes == 0 ? 1 : dwBytes;
    std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    if (size > 0x7FFFFFFF) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Rounded up to whole pages: with 4096-byte pages, 5000 bytes maps 8192.
    std::size_t mapped = (size + page - 1) / page * page;
    // Fresh anonymous pages are zero, so every block is zero-filled. MAP_32BIT keeps the
    // address within 32 bits.
    void* block =
        ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
    if (block == MAP_FAILED) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    platform::memory::MemoryBlocks& blocks = platform::memory::Blocks();
    std::lock_guard lock(blocks.mutex);
    // `size` keeps what was asked for, so BlockOf checks ranges against it and not against the
    // page-rounded length.
    blocks.blocks[reinterpret_cast<std::uintptr_t>(block)] = {size, mapped, {}};
    return block;
}

HGLOBAL GlobalFree(HGLOBAL hMem) {
    if (hMem == nullptr) {
        return nullptr;
    }
    platform::memory::MemoryBlocks& blocks = platform::memory::Blocks();
    std::size_t mapped = 0;
    {
        std::lock_guard lock(blocks.mutex);
        auto found = blocks.blocks.find(reinterpret_cast<std::uintptr_t>(hMem));
        if (found == blocks.blocks.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            // On failure the handle itself comes back.
            return hMem;
        }
        mapped = found->second.mapped;
        // The entry and its locks go before munmap, so no locking call can find a block whose
        // pages are being unmapped.
        blocks.blocks.erase(found);
    }
    ::munmap(hMem, mapped);
    return nullptr;
}
