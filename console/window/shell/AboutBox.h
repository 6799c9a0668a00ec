#pragma once
// Help > About: the program's icon, "Tarn Version 2.0", a line on what it does, and OK.
#include <QDialog>

namespace console::window {

class AboutBox : public QDialog {
public:
    explicit AboutBox(QWidget* parent = nullptr);
};

} // namespace console::window
