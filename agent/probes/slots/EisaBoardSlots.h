#pragma once
// EISA boards in the EISA configuration data: after the resource header one record a slot, a
// 12-byte header (byte 0 the return code, 0 for an occupied slot; byte 6 the number of function
// records; bytes 8 to 11 the compressed board identifier) followed, for an occupied slot, by
// its 320-byte function records. A slot's number is its record's position, empty slots counted.
#include "platform/win32/WinTypes.h"

#include <span>
#include <vector>

namespace agent::probes {

// The numbers of the occupied slots whose board identifier is `boardId`. The walk ends at a
// record that does not fit the data.
std::vector<WORD> EisaSlotsOfBoard(std::span<const BYTE> configurationData, DWORD boardId);

} // namespace agent::probes
