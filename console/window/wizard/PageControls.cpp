#include "console/window/wizard/PageControls.h"

#include "console/window/common/DialogRect.h"

#include <QVariant>
#include <QWidget>

namespace console::window {
namespace {

constexpr const char* kControlIdProperty = "controlId";

} // namespace

QSize WizardPageSize(const QFont& font) {
    return DialogRect(font, {0, 0, 308, 191}).size();
}

void PlaceControl(QWidget* control, int controlId, QRect rect) {
    const QWidget* parent = control->parentWidget();
    control->setGeometry(DialogRect(parent != nullptr ? parent->font() : control->font(), rect));
    control->setProperty(kControlIdProperty, controlId);
}

int ControlIdOf(const QWidget* widget) {
    for (; widget != nullptr; widget = widget->parentWidget()) {
        const QVariant id = widget->property(kControlIdProperty);
        if (id.isValid()) {
            return id.toInt();
        }
    }
    return 0;
}

} // namespace console::window
