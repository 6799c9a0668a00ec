// vtarn_window_screenshots FOLDER: the console's windows as people see them, saved as PNG files
// into FOLDER for console/screenshots.sh, which runs this on a virtual X server with a lab: the
// splash, the progress window during a two-node run of NODE1 and NODE2 (the wizard's answer
// given), the report of that run, the print preview of the report and the help window.
#include "console/window/common/MessageBox.h"
#include "console/window/help/HelpWindow.h"
#include "console/window/run/RunProgressWindow.h"
#include "console/window/shell/CMainFrame.h"
#include "console/window/shell/SplashWindow.h"

#include <QApplication>
#include <QDir>
#include <QPrintPreviewDialog>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <cstring>

namespace {

// Saves what the screen shows of `window`; false when it could not be saved.
bool Shoot(QWidget* window, const QString& file) {
    QApplication::processEvents();
    const QRect frame = window->frameGeometry();
    const QPixmap shot = window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    const bool saved = shot.save(file);
    std::fprintf(saved ? stdout : stderr, "%s%s\n", saved ? "" : "cannot save ",
                 file.toLocal8Bit().constData());
    return saved;
}

// Shoots the modal window of type `Window` that is up after `delayMilliseconds` (with what lies
// under it of `background`, when given), and closes it when `close` says so.
template <typename Window>
void ShootModalWhenShown(const QString& file, int delayMilliseconds, bool& saved, bool close,
                         QWidget* background = nullptr) {
    QTimer::singleShot(delayMilliseconds, [file, &saved, close, background] {
        if (auto* window = dynamic_cast<Window*>(QApplication::activeModalWidget()); window != nullptr) {
            saved = Shoot(background != nullptr ? background : window, file) && saved;
            if (close) {
                window->close();
            }
        } else {
            std::fprintf(stderr, "no window to shoot for %s\n", file.toLocal8Bit().constData());
            saved = false;
        }
    });
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fputs("usage: vtarn_window_screenshots FOLDER   (console/screenshots.sh runs it)\n",
                   argc == 2 ? stdout : stderr);
        return argc == 2 ? 0 : 64;
    }
    QApplication application(argc, argv);
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    bool saved = true;

    console::window::SplashWindow splash;
    splash.show();
    QTimer::singleShot(500, [&] {
        saved = Shoot(&splash, folder.filePath("splash.png")) && saved;
        splash.close();
    });
    while (splash.isVisible()) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    console::window::VtarnApplication vtarn([](QWidget*) {
        return std::optional<console::run::TestSelection>({2, 0, {u"NODE1", u"NODE2"}});
    });
    // A message of the framework would stop the shots; it is noted and fails the program.
    const console::window::MessageBoxRecorder messages;
    console::window::CMainFrame frame(vtarn);
    frame.setGeometry(10, 10, 1000, 740);
    frame.show();
    ShootModalWhenShown<console::window::RunProgressWindow>(folder.filePath("progress.png"), 1500, saved,
                                                            false, &frame);
    frame.FileNew();
    if (console::window::CChildFrame* report = frame.ActiveChild(); report != nullptr) {
        report->showMaximized();
        report->View()->scrollToBottom(); // node 2's items, where the failure is
    }
    saved = Shoot(&frame, folder.filePath("report.png")) && saved;

    ShootModalWhenShown<QPrintPreviewDialog>(folder.filePath("preview.png"), 1500, saved, true);
    frame.FilePrintPreview();

    console::window::HelpWindow* help = console::window::ShowHelpTopics(&frame);
    help->move(40, 40);
    QTimer::singleShot(500, [&] {
        saved = Shoot(help, folder.filePath("help.png")) && saved;
        QApplication::quit();
    });
    QApplication::exec();
    for (const console::window::RecordedMessageBox& message : messages.Boxes()) {
        std::fprintf(stderr, "message: %s\n", message.text.toLocal8Bit().constData());
        saved = false;
    }
    return saved ? 0 : 1;
}
