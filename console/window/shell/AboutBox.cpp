/*
 * Builds the fixed-size About dialog. Every size and position is given in dialog units taken from
 * the dialog's own font, so the layout scales with that font; only the icon keeps a fixed 32-pixel
 * size.
 */
#include "console/window/shell/AboutBox.h"

#include "console/text/ConsoleText.h"
#include "console/window/pictures/ConsolePictures.h"
#include "console/window/pictures/ResourceIds.h"
#include "resources/console/StringIds.h"
#include "widgets/DialogUnits.h"

#include <QLabel>
#include <QPushButton>

namespace console::window {

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
    const widgets::DialogUnits units(font());
    setWindowTitle(QString::fromStdU16String(ConsoleText(console_strings::kAboutCaption)));
    setFixedSize(units.Size(217, 55));
    auto* icon = new QLabel(this);
    icon->setPixmap(ConsoleIconPixmap(kIconProgram, 32));
    icon->setGeometry(QRect(units.Point(11, 17), QSize(32, 32)));
    auto* version = new QLabel(QString::fromStdU16String(ConsoleText(console_strings::kAboutVersion)), this);
    version->setGeometry(units.Rect(40, 10, 119, 8));
    auto* purpose = new QLabel(QString::fromStdU16String(ConsoleText(console_strings::kAboutPurpose)), this);
    purpose->setGeometry(units.Rect(40, 25, 136, 8));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(units.Rect(178, 7, 32, 14));
    // Being the default button, OK also closes the dialog through accept when Enter is pressed.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace console::window
