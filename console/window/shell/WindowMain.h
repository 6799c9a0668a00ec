#pragma once
// The windowed console from start to exit: the command line, the application object, the main
// frame, the splash, then the first command (a new document, or the report named) and the
// event loop; or, for the print switches, the report printed without a window.
#include "console/window/shell/CommandLine.h"
#include "console/window/shell/VtarnApplication.h"

namespace console::window {

class CMainFrame;

// The first command of a start in the window: the report named is opened (and no wizard shown),
// or a new document is made. kExitStartFailed when the report cannot be opened, else kExitNormal.
int RunFirstCommand(CMainFrame& frame, const CommandLine& commandLine);

// `argv` holds the program's name and its arguments; `chooser` asks a new document for its
// selection (the wizard).
int WindowMain(int argc, char** argv, SelectionChooser chooser);

} // namespace console::window
