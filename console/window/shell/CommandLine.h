#pragma once
// The window's command line: nothing (a new document: the wizard and the run), the name of a
// saved report (open it), "/p FILE" (print it on the default printer and end) or
// "/pt FILE PRINTER" (print it on that printer, or into a PDF file when PRINTER ends with ".pdf",
// and end).
#include <QString>
#include <QStringList>

namespace console::window {

enum class Startup { NewDocument, OpenDocument, Print, PrintTo };

struct CommandLine {
    Startup startup = Startup::NewDocument;
    QString file;
    QString printer;
};

// False with `error` set when the arguments (after the program's name) say none of these.
bool ParseCommandLine(const QStringList& arguments, CommandLine& commandLine, QString& error);

// The usage and the exit statuses, for --help.
const char* WindowUsage();

// Exit statuses of the windowed console.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitStartFailed = 1; // the report given could not be opened, or no display
inline constexpr int kExitNotPrinted = 2;  // a print switch's report could not be printed
inline constexpr int kExitUsage = 64;

} // namespace console::window
