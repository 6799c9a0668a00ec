#include "console/window/common/MessageBox.h"

#include <QMessageBox>

#include <utility>

namespace console::window {
namespace {

// The recorder in force; boxes are shown only on the user-interface thread, so no lock.
MessageBoxRecorder* g_recorder = nullptr;

} // namespace

void ShowExclamationBox(QWidget* parent, const QString& caption, const QString& text) {
    if (g_recorder != nullptr) {
        g_recorder->m_boxes.push_back({caption, text});
        return;
    }
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

MessageBoxRecorder::MessageBoxRecorder() : m_previous(std::exchange(g_recorder, this)) {}

MessageBoxRecorder::~MessageBoxRecorder() {
    g_recorder = m_previous;
}

std::vector<RecordedMessageBox> MessageBoxRecorder::Take() {
    return std::exchange(m_boxes, {});
}

} // namespace console::window
