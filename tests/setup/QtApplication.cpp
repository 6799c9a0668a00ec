/*
 * Creates the test process's single QApplication on first call, choosing the offscreen platform
 * only when QT_QPA_PLATFORM is unset or empty.
 */
#include "tests/setup/QtApplication.h"

#include <QApplication>

namespace setuptest {

void EnsureQtApplication() {
    if (QApplication::instance() != nullptr) {
        return;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Static because QApplication keeps using argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "test_setup";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives as long as the process
}

} // namespace setuptest
