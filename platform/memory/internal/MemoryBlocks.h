#pragma once
// The blocks of GlobalAlloc and the ranges of them that are locked, shared by the global heap
// and the locking operations.
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace platform::memory {

struct MemoryBlock {
    std::size_t size = 0;                                // what the caller asked for
    std::size_t mapped = 0;                              // whole pages
    std::set<std::pair<std::size_t, std::size_t>> locks; // (offset, size) within the block
};

struct MemoryBlocks {
    std::mutex mutex;
    std::map<std::uintptr_t, MemoryBlock> blocks; // by start address

    // The block holding [address, address + size); null when none does.
    std::pair<const std::uintptr_t, MemoryBlock>* BlockOf(std::uintptr_t address, std::size_t size);
};

MemoryBlocks& Blocks();

} // namespace platform::memory
