#pragma once
// Report lines: per node seven categories of text lines. Line 0 of a category is its status
// word; the lines after it carry the details, most of them in pairs of a status word and a text.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace console::store {

using ReportLines = std::vector<std::u16string>;

enum class ReportCategory : std::size_t {
    Header,
    AdapterSlot,
    Domain,
    TcpIp,
    Ping,
    Storage,
    SystemSoftware,
};
inline constexpr std::size_t kCategoryCount = 7;
inline constexpr std::size_t kNodeCount = 2; // a report has room for two nodes, 1 and 2

using NodeCategories = std::array<ReportLines, kCategoryCount>;

} // namespace console::store
