/*
 * Looks up pop-up help by context id in the help file, read again on each request, and shows it as
 * a What's This bubble at a control's centre.
 */
#include "console/window/help/PopupHelp.h"

#include "console/window/help/HelpFile.h"

#include <QWhatsThis>
#include <QWidget>

namespace console::window {

QString PopupHelpText(DWORD contextId) {
    HelpFile file;
    QString error;
    if (!ReadHelpFile(HelpFilePath(), file, error)) {
        return QString();
    }
    const auto popup = file.popups.find(contextId);
    return popup == file.popups.end() ? QString() : popup->second;
}

QString ShowPopupHelp(QWidget* control, int controlId, std::span<const HelpIdPair> pairs) {
    for (const HelpIdPair& pair : pairs) {
        // A zero control id ends the table even when entries follow it.
        if (pair.controlId == 0) {
            break;
        }
        if (pair.controlId != controlId) {
            continue;
        }
        const QString text = PopupHelpText(pair.contextId);
        if (!text.isEmpty() && control != nullptr) {
            QWhatsThis::showText(control->mapToGlobal(control->rect().center()), text, control);
        }
        // The first matching entry decides; its text is returned even when no control was given to
        // show it beside.
        return text;
    }
    return QString();
}

} // namespace console::window
