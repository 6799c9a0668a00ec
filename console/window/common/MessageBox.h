#pragma once
// The console's message boxes (the wizard's and the framework's): modal, an OK button and the
// exclamation icon. While a MessageBoxRecorder lives (the tests' seam), a box is recorded instead
// of shown, so that a window that reports a problem can be driven without anyone to close the box.
#include <QString>

#include <vector>

class QWidget;

namespace console::window {

struct RecordedMessageBox {
    QString caption;
    QString text;
};

void ShowExclamationBox(QWidget* parent, const QString& caption, const QString& text);

class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    const std::vector<RecordedMessageBox>& Boxes() const { return m_boxes; }
    // The boxes recorded so far, forgotten here.
    std::vector<RecordedMessageBox> Take();

private:
    friend void ShowExclamationBox(QWidget* parent, const QString& caption, const QString& text);

    std::vector<RecordedMessageBox> m_boxes;
    MessageBoxRecorder* m_previous;
};

} // namespace console::window
