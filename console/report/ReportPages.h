#pragma once
// The printed report: the tree's visible items, one a line after a status word, laid out on pages
// of a given width and height. The whole report is paginated at once, so that any page can be
// rendered alone, in any order and any number of times, and the page count is the real one.
#include "console/report/ReportTree.h"

#include <string>
#include <vector>

namespace console::report {

struct PageSize {
    int charactersPerLine = 80;
    int linesPerPage = 60;
};

// The page of a plain-text report.
inline constexpr PageSize kTextPageSize{80, 60};

// One page's lines from top to bottom; blank lines are lines of blanks as wide as the page.
using ReportPage = std::vector<std::u16string>;

// Every page of the report. Each page starts with a header (the program's title, " - ", the
// configuration item's text and the page number on one line, then a line of underscores) and
// three blank lines; node 1's item opens page 1; a page takes no further item once fewer than six
// of its lines remain. A page too short to take any item after its header takes one item anyway,
// so that every item is printed.
std::vector<ReportPage> PaginateReport(const ReportTree& tree, PageSize size);

// The pages as plain text: lines end with a line feed and lose their trailing blanks, and a form
// feed separates the pages.
std::u16string ReportPagesText(const std::vector<ReportPage>& pages);

} // namespace console::report
