/*
 * Builds the wait notice as a fixed-size dialog laid out in dialog units, and ProgressNoticeScope
 * pairs it with a wait cursor. The scope builds the cursor before the notice and destroys the
 * notice first, so the cursor covers the whole time the notice is up.
 */
#include "console/window/common/ProgressNotice.h"

#include "console/text/ConsoleText.h"
#include "console/window/pictures/ConsolePictures.h"
#include "console/window/pictures/ResourceIds.h"
#include "widgets/DialogUnits.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QStyle>

namespace console::window {

ProgressNotice::ProgressNotice(const QString& title, const QString& message, UINT iconId, QWidget* parent)
    : QDialog(parent), m_icon(new QLabel(this)), m_message(new QLabel(message, this)) {
    const widgets::DialogUnits units(font());
    setWindowTitle(title);
    // The notice does not take focus from the window the user was in when it appears.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(units.Size(186, 95));
    const int iconSize = style()->pixelMetric(QStyle::PM_LargeIconSize);
    m_icon->setPixmap(ConsoleIconPixmap(iconId, iconSize));
    m_icon->setGeometry(QRect(units.Point(10, 10), QSize(iconSize, iconSize)));
    m_message->setGeometry(units.Rect(18, 36, 154, 37));
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

ProgressNotice::~ProgressNotice() {
    hide();
    // The QPointer becomes null if that window was deleted in the meantime, so a destroyed window
    // is not touched.
    if (m_previouslyActive) {
        m_previouslyActive->activateWindow();
    }
}

void ProgressNotice::Show() {
    m_previouslyActive = QApplication::activeWindow();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Moving by the difference of the centres puts the notice's middle on the middle of the
        // screen's free area.
        move(screen->availableGeometry().center() - rect().center());
    }
    show();
    repaint();
    // Let the window system map and draw the window before the caller blocks.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString ProgressNotice::Message() const {
    return m_message->text();
}

ProgressNoticeScope::ProgressNoticeScope(UINT titleId, UINT messageId)
    : m_notice(QString::fromStdU16String(ConsoleText(titleId)),
               QString::fromStdU16String(ConsoleText(messageId)), kIconProgram) {
    m_notice.Show();
}

} // namespace console::window
