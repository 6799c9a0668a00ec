#include "console/window/print/ReportPrinting.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace console::window {
namespace {

// The left margin and the first line's top, in device units, inside the printable area.
constexpr int kMargin = 25;

struct LineMetrics {
    double height = 1;    // font height and leading
    double ascent = 0;    // from a line's top to its base line
    double charWidth = 1; // a character's width
};

LineMetrics MetricsOn(QPrinter& printer) {
    const QFontMetricsF metrics(ReportPrintFont(), &printer);
    LineMetrics line;
    line.height = std::max(1.0, metrics.height() + metrics.leading());
    line.ascent = metrics.ascent();
    // The font is of fixed pitch: the advance of a long run of one character is the exact width.
    const int run = 100;
    line.charWidth = std::max(1.0, metrics.horizontalAdvance(QString(run, QLatin1Char('x'))) / run);
    return line;
}

} // namespace

QFont ReportPrintFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    return font;
}

report::PageSize PrinterPageSize(QPrinter& printer) {
    const LineMetrics line = MetricsOn(printer);
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    report::PageSize size;
    const int fitting = static_cast<int>(std::floor((area.width() - kMargin) / line.charWidth));
    size.charactersPerLine = std::max(1, fitting);
    size.linesPerPage = std::max(1, static_cast<int>(std::floor((area.height() - kMargin) / line.height)));
    return size;
}

int ReportPageCount(const report::ReportTree& tree, QPrinter& printer) {
    return static_cast<int>(report::PaginateReport(tree, PrinterPageSize(printer)).size());
}

bool PrintReport(const report::ReportTree& tree, QPrinter& printer) {
    const std::vector<report::ReportPage> pages = report::PaginateReport(tree, PrinterPageSize(printer));
    const int pageCount = static_cast<int>(pages.size());
    int first = 1;
    int last = pageCount;
    if (printer.fromPage() > 0) {
        first = std::max(1, printer.fromPage());
        last = std::min(pageCount, printer.toPage() > 0 ? printer.toPage() : pageCount);
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    painter.setFont(ReportPrintFont());
    const LineMetrics line = MetricsOn(printer);
    for (int number = first; number <= last; ++number) {
        if (number != first && !printer.newPage()) {
            return false;
        }
        double top = kMargin;
        for (const std::u16string& text : pages[static_cast<std::size_t>(number - 1)]) {
            painter.drawText(QPointF(kMargin, top + line.ascent), QString::fromStdU16String(text));
            top += line.height;
        }
    }
    return painter.end();
}

} // namespace console::window
