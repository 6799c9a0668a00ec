#pragma once
// The splash shown while the console starts: a frameless window holding bitmap 155, centred on
// the screen, shown for 1900 ms of program time (scaled like every wait) while the program keeps
// painting, then closed.
#include <QDialog>

namespace console::window {

class SplashWindow : public QDialog {
public:
    explicit SplashWindow(QWidget* parent = nullptr);
};

// Shows the splash, waits its time and closes it again.
void ShowSplash();

} // namespace console::window
