#pragma once
// The report on a printer (or a PDF file, or the print preview): the paginated report
// (console/report/ReportPages.h) laid out with the printer's own page and font metrics, one text
// line per report line, 25 device units from the left and top of the printable area, in a fixed
// pitch font so that the status words and indents line up as the paginator counts them.
#include "console/report/ReportPages.h"
#include "console/report/ReportTree.h"

#include <QFont>

class QPrinter;

namespace console::window {

// The font the report is printed in.
QFont ReportPrintFont();

// How many characters the report's lines may take and how many lines fit on a page of `printer`;
// the line width keeps room for the longest line the paginator makes of a broken text.
report::PageSize PrinterPageSize(QPrinter& printer);

// The number of pages the report takes on `printer`.
int ReportPageCount(const report::ReportTree& tree, QPrinter& printer);

// Prints the pages of the printer's range (fromPage to toPage; all pages when the range is 0 to 0).
// False when the printer cannot be drawn on (no printer to be had, a file that cannot be written):
// nothing is printed then.
bool PrintReport(const report::ReportTree& tree, QPrinter& printer);

} // namespace console::window
