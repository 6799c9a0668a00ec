// The report on a printer: pages laid out with the printer's metrics and printed into a PDF file,
// the printer's page range, and a printer that cannot be drawn on.
#include "console/window/print/ReportPrinting.h"
#include "tests/lab/support/TempLab.h"
#include "tests/report/ReportFixtures.h"
#include "tests/support/QtApplication.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// A report long enough for several pages: node 1's storage category with many messages.
console::report::ReportTree LongReport() {
    report_test::ReportSource source = report_test::TwoPassingNodes();
    for (int line = 0; line < 150; ++line) {
        source.nodes[0].storage.push_back(line % 10 == 0 ? u"PASS" : u"MPASS");
        source.nodes[0].storage.push_back(
            u"Shared drive " + std::u16string(1, static_cast<char16_t>(u'A' + line % 26)) +
            u": is seen by both nodes and takes a reservation; a text long enough to be broken over "
            u"two lines on every page this test prints.");
    }
    return console::report::BuildReportTree(report_test::ToDocument(source));
}

int PdfPageCount(const fs::path& file) {
    std::ifstream input(file, std::ios::binary);
    std::ostringstream content;
    content << input.rdbuf();
    const std::string text = content.str();
    const std::regex page("/Type\\s*/Page[^s]");
    return static_cast<int>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), page), std::sregex_iterator()));
}

class ReportPrinting : public testing::Test {
protected:
    ReportPrinting() {
        m_printer.setOutputFormat(QPrinter::PdfFormat);
        m_printer.setPageSize(QPageSize(QPageSize::A4));
        m_printer.setPageOrientation(QPageLayout::Portrait);
    }

    fs::path PrintToPdf(const std::string& name, const console::report::ReportTree& tree) {
        const fs::path file = m_folder.Folder() / name;
        m_printer.setOutputFileName(QString::fromStdString(file.string()));
        EXPECT_TRUE(console::window::PrintReport(tree, m_printer));
        return file;
    }

    labtest::TempLab m_folder;
    // A printer needs the application first.
    bool m_application = (qttest::EnsureQtApplication(), true);
    QPrinter m_printer{QPrinter::HighResolution};
};

TEST_F(ReportPrinting, TheLayoutFollowsThePrintersPageAndFont) {
    const console::report::PageSize portrait = console::window::PrinterPageSize(m_printer);
    // A4 in a ten-point fixed font: about eighty characters and sixty lines.
    EXPECT_GT(portrait.charactersPerLine, 60);
    EXPECT_LT(portrait.charactersPerLine, 120);
    EXPECT_GT(portrait.linesPerPage, 45);
    EXPECT_LT(portrait.linesPerPage, 90);
    // No line of the report reaches beyond the printable width, a text broken in two included.
    const QFontMetricsF metrics(console::window::ReportPrintFont(), &m_printer);
    const double room = m_printer.pageLayout().paintRectPixels(m_printer.resolution()).width() - 25;
    for (const auto& page : console::report::PaginateReport(LongReport(), portrait)) {
        for (const std::u16string& line : page) {
            EXPECT_LE(metrics.horizontalAdvance(QString::fromStdU16String(line)), room)
                << QString::fromStdU16String(line).toStdString();
        }
    }
    m_printer.setPageOrientation(QPageLayout::Landscape);
    const console::report::PageSize landscape = console::window::PrinterPageSize(m_printer);
    EXPECT_GT(landscape.charactersPerLine, portrait.charactersPerLine);
    EXPECT_LT(landscape.linesPerPage, portrait.linesPerPage);
}

TEST_F(ReportPrinting, EveryPageGoesIntoThePdfAndARangeOnlyItsPages) {
    const console::report::ReportTree tree = LongReport();
    const int pages = console::window::ReportPageCount(tree, m_printer);
    ASSERT_GE(pages, 3);
    const fs::path all = PrintToPdf("all.pdf", tree);
    std::ifstream header(all, std::ios::binary);
    std::string magic(4, '\0');
    header.read(magic.data(), 4);
    EXPECT_EQ(magic, "%PDF");
    EXPECT_EQ(PdfPageCount(all), pages);

    m_printer.setFromTo(2, 3);
    EXPECT_EQ(PdfPageCount(PrintToPdf("two.pdf", tree)), 2);
    m_printer.setFromTo(pages, pages + 5); // a range beyond the report ends with its last page
    EXPECT_EQ(PdfPageCount(PrintToPdf("last.pdf", tree)), 1);
}

TEST_F(ReportPrinting, APrinterThatCannotBeDrawnOnPrintsNothing) {
    m_printer.setOutputFileName(QString::fromStdString((m_folder.Folder() / "no folder" / "x.pdf").string()));
    EXPECT_FALSE(console::window::PrintReport(LongReport(), m_printer));
    EXPECT_FALSE(fs::exists(m_folder.Folder() / "no folder"));
}

} // namespace
