#pragma once
// The staging writers. Each stores `text` at `index`, growing the array to index + 1 when it is
// shorter (lines added in between are empty); they differ in when they first size the array to
// the number of lines the caller expects (cutting off lines or adding empty ones).
#include "console/store/ReportLines.h"

#include <cstddef>
#include <string>

namespace console::store {

// Adapter slot, Domain and System software: sized when the index is 0.
void StoreLineIndexReset(ReportLines& lines, std::u16string text, std::size_t index, std::size_t expected);

// Subnet-mask lines and Ping: sized whenever `reset` is set.
void StoreLineFlagReset(ReportLines& lines, std::u16string text, std::size_t index, std::size_t expected,
                        bool reset);

// TCP/IP: with `reset` set, sized at index 1, and at any other index only while still empty.
void StoreLineTcpIp(ReportLines& lines, std::u16string text, std::size_t index, std::size_t expected,
                    bool reset);

} // namespace console::store
