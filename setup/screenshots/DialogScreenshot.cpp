// setup_dialog_screenshot FILE.png [installed|failed]: shows dialog 300 in the locale's
// language with the product's NAME and DESC, as it looks before Install (or after a run that
// succeeded or failed), and saves what the screen shows of it. For setup/screenshots.sh, which
// runs it under a virtual X server so that people can check the dialog by eye.
#include "setup/dialog/SetupDialog.h"
#include "setup/installer/InfScript.h"

#include "platform/files/NtPath.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <filesystem>

int main(int argc, char** argv) {
    if (argc < 3 || std::strcmp(argv[1], "--help") == 0) {
        std::fputs("usage: setup_dialog_screenshot SCRIPT.inf FILE.png [installed|failed]\n", stderr);
        return argc >= 2 && std::strcmp(argv[1], "--help") == 0 ? 0 : 64;
    }
    QApplication application(argc, argv);
    std::u16string script =
        platform::DriveMap(std::filesystem::path()).ToNt(std::filesystem::absolute(argv[1]));
    QString file = QString::fromLocal8Bit(argv[2]);
    QString state = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    DWORD outcome = state == "failed" ? 1 : 0;
    setup::SetupDialog dialog(setup::LanguageFromLocale(), setup::ReadInfBanner(script),
                              [outcome](const std::function<void()>& step) {
                                  for (int i = 0; i < 40; ++i) {
                                      step();
                                  }
                                  return outcome;
                              });
    dialog.move(20, 20);
    dialog.show();
    if (!state.isEmpty()) {
        dialog.Install();
    }
    int status = 1;
    QTimer::singleShot(700, [&] {
        QRect frame = dialog.frameGeometry().adjusted(-4, -4, 4, 4);
        QPixmap shot = dialog.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
        status = shot.save(file) ? 0 : 1;
        application.quit();
    });
    application.exec();
    return status;
}
