#pragma once
// The "please wait" window (dialog 134) shown while the user-interface thread blocks on the
// network: a title, an icon (the program's, 128, in every use) and a message. Show paints it at once, because
// nothing repaints it until the blocking call returns; it goes away with the object, and the window that was
// active before it is active again.
#include "console/window/common/WaitCursor.h"
#include "platform/win32/WinTypes.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;

namespace console::window {

class ProgressNotice : public QDialog {
public:
    ProgressNotice(const QString& title, const QString& message, UINT iconId, QWidget* parent = nullptr);
    ~ProgressNotice() override;
    ProgressNotice(const ProgressNotice&) = delete;
    ProgressNotice& operator=(const ProgressNotice&) = delete;

    // Shows the window centred on the screen and paints it before returning.
    void Show();

    QString Message() const;

private:
    QLabel* m_icon;
    QLabel* m_message;
    QPointer<QWidget> m_previouslyActive;
};

// The wait cursor and a notice with the console's texts `titleId` and `messageId`, shown for
// the life of the object.
class ProgressNoticeScope {
public:
    ProgressNoticeScope(UINT titleId, UINT messageId);

private:
    WaitCursor m_cursor;
    ProgressNotice m_notice;
};

} // namespace console::window
