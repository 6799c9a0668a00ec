#pragma once
// The one QApplication of the test process, on Qt's offscreen platform unless the caller chose
// another (QT_QPA_PLATFORM).
namespace setuptest {

void EnsureQtApplication();

} // namespace setuptest
