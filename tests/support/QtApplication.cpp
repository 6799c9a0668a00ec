#include "tests/support/QtApplication.h"

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace qttest {

void EnsureQtApplication() {
    if (QApplication::instance() != nullptr) {
        return;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The recent-file list and the window's place go to this process's own settings, not the
    // user's, and are removed again when it ends.
    static const std::filesystem::path settings =
        std::filesystem::temp_directory_path() / ("tarn-test-settings-" + std::to_string(::getpid()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(settings.string()));
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(settings, ignored);
    });
    static int argc = 1;
    static char name[] = "tarn_test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives as long as the process
}

} // namespace qttest
