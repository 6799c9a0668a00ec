/*
 * Writes one line into a report array; each variant first resizes the array to `expected` under
 * its own condition and then stores through StoreAt.
 */
#include "console/store/StoreLine.h"

namespace console::store {
namespace {

void StoreAt(ReportLines& lines, std::u16string text, std::size_t index) {
    if (lines.size() <= index) {
        // With expected 5 after a reset, index 7 grows the array to 8, leaving indexes 5 and 6
        // empty.
        lines.resize(index + 1);
    }
    lines[index] = std::move(text);
}

} // namespace

void StoreLineIndexReset(ReportLines& lines, std::u16string text, std::size_t index, std::size_t expected) {
    if (index == 0) {
        // Even with expected 0 the store below succeeds, because StoreAt grows the array to hold
        // index 0.
        lines.resize(expected);
    }
    StoreAt(lines, std::move(text), index);
}

void StoreLineFlagReset(ReportLines& lines, std::u16string text, std::size_t index, std::size_t expected,
                        bool reset) {
    if (reset) {
        lines.resize(expected);
    }
    StoreAt(lines, std::move(text), index);
}

void StoreLineTcpIp(ReportLines& lines, std::u16string text, std::size_t index, std::size_t expected,
                    bool reset) {
    if (reset && (index == 1 || lines.empty())) {
        lines.resize(expected);
    }
    StoreAt(lines, std::move(text), index);
}

} // namespace console::store
