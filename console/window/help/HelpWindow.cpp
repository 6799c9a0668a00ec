/*
 * Shows the help file in a non-modal dialog holding a single text browser. ShowTopic reads and
 * renders the file again on each call, so changes to it appear the next time help is asked for,
 * and ShowHelpTopics keeps one window through a guarded static pointer.
 */
#include "console/window/help/HelpWindow.h"

#include "console/text/ConsoleText.h"
#include "console/window/help/HelpFile.h"
#include "console/window/pictures/ConsolePictures.h"
#include "console/window/pictures/ResourceIds.h"
#include "resources/console/StringIds.h"

#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace console::window {

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent), m_browser(new QTextBrowser(this)) {
    setWindowTitle(QString::fromStdU16String(ConsoleText(console_strings::kHelpCaption)));
    setWindowIcon(ConsoleIcon(kIconProgram));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    m_browser->setOpenLinks(true);
    m_browser->setOpenExternalLinks(false);
    resize(560, 480);
}

void HelpWindow::ShowTopic(const QString& topic) {
    HelpFile file;
    QString error;
    const QString path = HelpFilePath();
    if (ReadHelpFile(path, file, error)) {
        m_browser->setHtml(HelpFileHtml(file));
        m_browser->scrollToAnchor(topic);
    } else {
        // An unreadable file puts its path into the missing-file text's placeholder and adds the
        // reader's error on the next line, as plain text so the error is not read as markup.
        const QString missing =
            QString::fromStdU16String(ConsoleText(console_strings::kHelpMissing)).arg(path);
        m_browser->setPlainText(missing + QStringLiteral("\n") + error);
    }
    show();
    raise();
    activateWindow();
}

HelpWindow* ShowHelpTopics(QWidget* parent) {
    // QPointer turns null when the window is destroyed, so a later call makes a new one; `parent`
    // is used only at that creation.
    static QPointer<HelpWindow> window;
    if (window.isNull()) {
        window = new HelpWindow(parent);
    }
    window->ShowTopic(QStringLiteral("contents"));
    return window;
}

} // namespace console::window
