#pragma once
// The one QApplication of the window tests, on Qt's offscreen platform unless the caller chose
// another, with the per-user settings in a folder of the test run's own.
namespace windowtest {

void EnsureQtApplication();

} // namespace windowtest
