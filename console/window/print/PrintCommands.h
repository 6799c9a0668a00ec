#pragma once
// The report's print commands on the application's printer: Print (the print dialog, whose page
// range is the report's real page count, then the chosen pages), Print Preview (every page as it
// will print) and Print Setup (the printer's page settings).
#include "console/report/ReportTree.h"

class QPrinter;
class QWidget;

namespace console::window {

enum class PrintOutcome {
    Printed,
    Cancelled,
    NoPrinter, // the printer cannot be drawn on: "Could not create printer DC"
};

PrintOutcome PrintWithDialog(QWidget* parent, const report::ReportTree& tree, QPrinter& printer);
void ShowPrintPreview(QWidget* parent, const report::ReportTree& tree, QPrinter& printer);
void ShowPrintSetup(QWidget* parent, QPrinter& printer);

} // namespace console::window
