/*
 * Places wizard page controls in dialog units and tags each one with its control id. F1 then
 * resolves the focused widget to that id and shows pop-up help.
 */
#include "console/window/wizard/PageControls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVariant>
#include <QWidget>

namespace console::window {
namespace {

constexpr const char* kControlIdProperty = "controlId";

} // namespace

QSize WizardPageSize(const widgets::DialogUnits& units) {
    // The page size is 308 by 191 dialog units, scaled by the font behind `units`.
    return units.Size(308, 191);
}

void PlaceControl(QWidget* control, const widgets::DialogUnits& units, int controlId, QRect rect) {
    control->setGeometry(units.Rect(rect.x(), rect.y(), rect.width(), rect.height()));
    // The id is stored as a dynamic property so that ControlIdOf can find it later.
    control->setProperty(kControlIdProperty, controlId);
}

int ControlIdOf(const QWidget* widget) {
    // Walks up the parent chain, so a child widget inside a tagged control finds that control's
    // id. It returns 0 when no ancestor is tagged.
    for (; widget != nullptr; widget = widget->parentWidget()) {
        const QVariant id = widget->property(kControlIdProperty);
        if (id.isValid()) {
            return id.toInt();
        }
    }
    return 0;
}

// Every F1 press is reported as handled, even when no help text is shown.
bool HandleHelpKey(const QKeyEvent* event, std::span<const HelpIdPair> pairs) {
    if (event->key() != Qt::Key_F1) {
        return false;
    }
    QWidget* control = QApplication::focusWidget();
    // A control without a context, or a context without a text, shows nothing.
    static_cast<void>(ShowPopupHelp(control, ControlIdOf(control), pairs));
    return true;
}

} // namespace console::window
