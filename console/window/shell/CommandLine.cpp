/*
 * Parses the window's arguments into a CommandLine, accepting exactly one of four shapes; on
 * failure it fills only the error and leaves the output untouched. The text printed for --help is
 * kept here as well.
 */
#include "console/window/shell/CommandLine.h"

namespace console::window {

bool ParseCommandLine(const QStringList& arguments, CommandLine& commandLine, QString& error) {
    // Built on the side and copied out only on success, so commandLine keeps its old value when
    // false is returned.
    CommandLine parsed;
    // No arguments means a new document.
    if (arguments.isEmpty()) {
        commandLine = parsed;
        return true;
    }
    const QString& first = arguments.front();
    // Both the slash and the dash spellings of each switch are accepted.
    const bool print = first == QStringLiteral("/p") || first == QStringLiteral("-p");
    const bool printTo = first == QStringLiteral("/pt") || first == QStringLiteral("-pt");
    // A switch with the wrong count of arguments reaches the error branch, e.g. "/p" alone or "/p
    // a b".
    if (print && arguments.size() == 2) {
        parsed.startup = Startup::Print;
        parsed.file = arguments[1];
    } else if (printTo && arguments.size() == 3) {
        parsed.startup = Startup::PrintTo;
        parsed.file = arguments[1];
        parsed.printer = arguments[2];
    } else if (!print && !printTo && arguments.size() == 1 && !first.startsWith(QLatin1Char('-')) &&
               !first.isEmpty()) {
        parsed.startup = Startup::OpenDocument;
        parsed.file = first;
    } else {
        // The error text repeats every argument, joined by spaces.
        error = QStringLiteral("unexpected arguments: ") + arguments.join(QLatin1Char(' '));
        return false;
    }
    commandLine = parsed;
    return true;
}

const char* WindowUsage() {
    return "usage: vtarn                      start a new verification (the wizard, then the run)\n"
           "       vtarn FILE                 open a saved report\n"
           "       vtarn /p FILE              print a saved report on the default printer\n"
           "       vtarn /pt FILE PRINTER     print it on PRINTER, or into the PDF file PRINTER\n"
           "                                  when its name ends with .pdf\n"
           "       vtarn --batch ...          a run or a saved report without windows\n"
           "                                  (vtarn --batch --help)\n"
           "\n"
           "In the window, Ctrl+F2 shows the print preview of the active report.\n"
           "The computers are those of the lab that VTARN_LAB names.\n"
           "\n"
           "Exit status: 0 the window was closed, or the report printed; 1 the report given could not\n"
           "be opened, or there is no display; 2 the report could not be printed; 64 bad arguments.\n";
}

} // namespace console::window
