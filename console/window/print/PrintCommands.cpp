/*
 * Runs the print, preview and page setup dialogs on a printer object the caller owns, so settings
 * chosen in one carry into the next; the drawing itself is left to PrintReport.
 */
#include "console/window/print/PrintCommands.h"

#include "console/window/print/ReportPrinting.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace console::window {

PrintOutcome PrintWithDialog(QWidget* parent, const report::ReportTree& tree, QPrinter& printer) {
    // An invalid printer is reported before any dialog opens.
    if (!printer.isValid()) {
        return PrintOutcome::NoPrinter;
    }
    QPrintDialog dialog(&printer, parent);
    // The range's upper bound comes from paginating with the printer's current layout, so a later
    // page setup change can give a different count.
    dialog.setMinMax(1, ReportPageCount(tree, printer));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    if (dialog.exec() != QDialog::Accepted) {
        return PrintOutcome::Cancelled;
    }
    // Any failure in PrintReport, whether at its start, between pages or at its end, is reported
    // as no printer.
    return PrintReport(tree, printer) ? PrintOutcome::Printed : PrintOutcome::NoPrinter;
}

void ShowPrintPreview(QWidget* parent, const report::ReportTree& tree, QPrinter& printer) {
    QPrintPreviewDialog preview(&printer, parent);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&tree](QPrinter* target) {
        // The preview shows every page, whatever range the last print job chose.
        target->setFromTo(0, 0);
        static_cast<void>(PrintReport(tree, *target)); // a preview page device is always there
    });
    preview.resize(820, 640);
    preview.exec();
}

void ShowPrintSetup(QWidget* parent, QPrinter& printer) {
    QPageSetupDialog dialog(&printer, parent);
    dialog.exec();
}

} // namespace console::window
