#pragma once
// The one QApplication of a test process (the installer's dialog, the console's window and
// wizard), on Qt's offscreen platform unless the caller chose another (QT_QPA_PLATFORM), with the
// per-user settings in a folder of the test run's own.
namespace qttest {

void EnsureQtApplication();

} // namespace qttest
