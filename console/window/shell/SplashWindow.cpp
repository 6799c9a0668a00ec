/*
 * Builds a frameless, always-on-top splash dialog holding one bitmap and shows it for a scaled
 * time. A local event loop keeps the program painting during the wait. The splash is destroyed
 * when ShowSplash returns.
 */
#include "console/window/shell/SplashWindow.h"

#include "console/window/pictures/ConsolePictures.h"
#include "console/window/pictures/ResourceIds.h"
#include "platform/clock/Clock.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace console::window {
namespace {

constexpr DWORD kSplashMilliseconds = 1900;

} // namespace

SplashWindow::SplashWindow(QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    auto* picture = new QLabel(this);
    picture->setPixmap(ConsoleBitmap(kBitmapSplash));
    layout->addWidget(picture);
    setStyleSheet(QStringLiteral("SplashWindow { border: 1px solid black; }"));
    // Sizes the dialog to the bitmap plus the 1-pixel margins before centring, so rect() holds the
    // final size.
    adjustSize();
    // With no primary screen, the dialog stays where it was placed.
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr) {
        QRect frame = rect();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void ShowSplash() {
    SplashWindow splash;
    splash.show();
    // Paints at once rather than waiting for the event loop.
    splash.repaint();
    const auto wait =
        std::chrono::duration_cast<std::chrono::milliseconds>(platform::ScaledDuration(kSplashMilliseconds));
    QEventLoop loop;
    // The timer quits the local loop, which ends the wait.
    QTimer::singleShot(wait, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace console::window
