#pragma once
// Little-endian fields at fixed offsets of the records the agents exchange. The callers check
// that each offset and width lies inside the record they write or read.
#include "platform/win32/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace agent::coordination {

template <typename T> void PutLittleEndian(BYTE* record, std::size_t offset, T value) {
    auto bits = static_cast<std::make_unsigned_t<T>>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        record[offset + i] = static_cast<BYTE>(bits >> (8 * i));
    }
}

template <typename T> T GetLittleEndian(const BYTE* record, std::size_t offset) {
    std::make_unsigned_t<T> bits = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        bits |= static_cast<std::make_unsigned_t<T>>(record[offset + i]) << (8 * i);
    }
    return static_cast<T>(bits);
}

} // namespace agent::coordination
