/*
 * Runs the windowed console from the command line to exit. The arguments are parsed first, and a
 * start without a display is refused. The print switches then print a saved report with no window.
 * Any other start builds the application object and the main frame, shows the splash and the
 * frame, runs the first command and enters Qt's event loop. Each failure is written to stderr with
 * the prefix "vtarn: " and ends with its own exit code: usage, start failed or not printed.
 */
#include "console/window/shell/WindowMain.h"

#include "console/report/ReportTree.h"
#include "console/text/ConsoleText.h"
#include "console/window/print/ReportPrinting.h"
#include "console/window/shell/CMainFrame.h"
#include "console/window/shell/CommandLine.h"
#include "console/window/shell/ReportDocument.h"
#include "console/window/shell/SplashWindow.h"
#include "resources/console/StringIds.h"
#include "widgets/Display.h"

#include <QApplication>
#include <QPrinter>
#include <QPrinterInfo>

#include <cstdio>
#include <cstdlib>

namespace console::window {
namespace {

void PrintError(const QString& message) {
    std::fputs(("vtarn: " + message + "\n").toLocal8Bit().constData(), stderr);
}

// The print switches: the report printed on the printer named (or the default one, or a PDF
// file), without a window.
int PrintSavedReport(const CommandLine& commandLine, QPrinter& printer) {
    ReportDocument document;
    QString error;
    // Opening can fail for a missing or unreadable file; the reason comes back in `error` and the
    // run ends before any printer is touched.
    if (!document.Open(commandLine.file, error)) {
        PrintError(error);
        return kExitStartFailed;
    }
    if (commandLine.startup == Startup::PrintTo) {
        // Under PrintTo, a target ending in ".pdf" in any case, such as "Run.PDF", is written as a
        // PDF file with that name; any other text names a printer. Plain Print leaves the printer
        // as it was constructed.
        if (commandLine.printer.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(commandLine.printer);
        } else {
            printer.setPrinterName(commandLine.printer);
        }
    }
    printer.setDocName(document.Title());
    // No view exists here, so the report tree is built straight from the document's content. An
    // invalid printer and a failed print both give the same "no printer" text and kExitNotPrinted.
    if (!printer.isValid() || !PrintReport(report::BuildReportTree(document.content), printer)) {
        PrintError(QString::fromStdU16String(ConsoleText(console_strings::kNoPrinter)));
        return kExitNotPrinted;
    }
    return kExitNormal;
}

} // namespace

int RunFirstCommand(CMainFrame& frame, const CommandLine& commandLine) {
    if (commandLine.startup == Startup::OpenDocument) {
        return frame.OpenDocumentFile(commandLine.file) != nullptr ? kExitNormal : kExitStartFailed;
    }
    frame.FileNew();
    return kExitNormal;
}

int WindowMain(int argc, char** argv, SelectionChooser chooser) {
    QStringList arguments;
    // Index 0 is the program's name, so parsing starts at argv[1].
    for (int index = 1; index < argc; ++index) {
        arguments.append(QString::fromLocal8Bit(argv[index]));
    }
    CommandLine commandLine;
    QString error;
    if (!ParseCommandLine(arguments, commandLine, error)) {
        PrintError(error);
        std::fputs(WindowUsage(), stderr);
        return kExitUsage;
    }
    // Checked before qtApplication is constructed, so a start with no display ends here with a
    // message.
    if (!widgets::HasDisplay()) {
        PrintError(QStringLiteral("no display to open the window on; vtarn --batch runs without one"));
        return kExitStartFailed;
    }
    QApplication qtApplication(argc, argv);
    // Declared after qtApplication, so its settings and printer are created within the Qt
    // application's lifetime and destroyed before it.
    VtarnApplication application(std::move(chooser));
    // The print switches return before the frame exists, so no window ever appears.
    if (commandLine.startup == Startup::Print || commandLine.startup == Startup::PrintTo) {
        return PrintSavedReport(commandLine, application.Printer());
    }
    CMainFrame frame(application);
    ShowSplash();
    frame.show();
    // The frame is already shown. A report named on the command line that cannot be opened still
    // ends the program with kExitStartFailed, and the event loop is never entered.
    if (const int status = RunFirstCommand(frame, commandLine); status != kExitNormal) {
        return status;
    }
    return QApplication::exec();
}

} // namespace console::window
