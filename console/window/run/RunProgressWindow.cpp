/*
 * Shows a run's progress in an application-modal dialog with one label per named node and an
 * elapsed-time label refreshed each second by a timer. Workers report steps through
 * WindowRunProgress, which queues them to the window's thread, where ShowStep rewrites that node's
 * label. Until Finish sets the finished flag, closing, Escape and reject are all refused.
 */
#include "console/window/run/RunProgressWindow.h"

#include "console/run/RunStepText.h"
#include "console/text/ConsoleText.h"
#include "console/window/pictures/ConsolePictures.h"
#include "console/window/pictures/ResourceIds.h"
#include "resources/console/StringIds.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QTimer>
#include <QVBoxLayout>

namespace console::window {
namespace {

QString Text(UINT id) {
    return QString::fromStdU16String(ConsoleText(id));
}

} // namespace

RunProgressWindow::RunProgressWindow(QWidget* parent, const std::array<std::u16string, 2>& computers)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_computers(computers),
      m_elapsedLabel(new QLabel(this)), m_clock(new QTimer(this)) {
    setWindowTitle(Text(console_strings::kRunProgressCaption));
    setWindowIcon(ConsoleIcon(kIconProgram));
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    // The program's icon beside the caption, which also shows where the window has no title bar.
    auto* heading = new QHBoxLayout();
    auto* icon = new QLabel(this);
    icon->setPixmap(ConsoleIconPixmap(kIconProgram, 32));
    heading->addWidget(icon);
    auto* caption = new QLabel(windowTitle(), this);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    heading->addWidget(caption, 1);
    layout->addLayout(heading);
    // A node with an empty name gets no label and stays null in m_nodeLabels; ShowStep and
    // NodeText check for that.
    for (std::size_t index = 0; index < m_computers.size(); ++index) {
        if (m_computers[index].empty()) {
            continue;
        }
        m_nodeLabels[index] = new QLabel(this);
        m_nodeLabels[index]->setTextFormat(Qt::PlainText);
        // At least 70 average characters wide from the start, whatever the first text is.
        m_nodeLabels[index]->setMinimumWidth(m_nodeLabels[index]->fontMetrics().averageCharWidth() * 70);
        layout->addWidget(m_nodeLabels[index]);
    }
    layout->addWidget(m_elapsedLabel);
    // Every shown node starts as its number, then its computer name and the waiting text, filling
    // the node text's two placeholders.
    for (int node = 1; node <= 2; ++node) {
        if (m_nodeLabels[static_cast<std::size_t>(node - 1)] != nullptr) {
            m_nodeLabels[static_cast<std::size_t>(node - 1)]->setText(
                Text(console_strings::kRunProgressNode)
                    .arg(QString::number(node),
                         QString::fromStdU16String(m_computers[static_cast<std::size_t>(node - 1)]) +
                             QStringLiteral(": ") + Text(console_strings::kRunProgressWaiting)));
        }
    }
    // The clock starts with the window and the label is filled at once, not a second later when
    // the timer first fires.
    m_elapsed.start();
    ShowElapsed();
    connect(m_clock, &QTimer::timeout, this, &RunProgressWindow::ShowElapsed);
    m_clock->start(1000);
}

void RunProgressWindow::ShowStep(int node, run::RunStep step) {
    // Node numbers are 1 or 2; anything else, or a node with no label, is ignored.
    if (node < 1 || node > 2 || m_nodeLabels[static_cast<std::size_t>(node - 1)] == nullptr) {
        return;
    }
    const std::size_t index = static_cast<std::size_t>(node - 1);
    m_nodeLabels[index]->setText(
        Text(console_strings::kRunProgressNode)
            .arg(QString::number(node), QString::fromStdU16String(m_computers[index]) + QStringLiteral(": ") +
                                            QString::fromStdU16String(run::RunStepText(step))));
}

void RunProgressWindow::Finish() {
    // Set first, so that later close requests, Escape and reject are no longer refused.
    m_finished = true;
    m_clock->stop();
    done(QDialog::Accepted);
}

QString RunProgressWindow::NodeText(int node) const {
    if (node < 1 || node > 2 || m_nodeLabels[static_cast<std::size_t>(node - 1)] == nullptr) {
        return QString();
    }
    return m_nodeLabels[static_cast<std::size_t>(node - 1)]->text();
}

QString RunProgressWindow::ElapsedText() const {
    return m_elapsedLabel->text();
}

void RunProgressWindow::ShowElapsed() {
    const qint64 seconds = m_elapsed.elapsed() / 1000;
    // Minutes and zero-padded seconds: 125 seconds shows as 2:05; minutes are not carried into
    // hours, so 3725 seconds shows as 62:05.
    const QString time = QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    m_elapsedLabel->setText(Text(console_strings::kRunProgressElapsed).arg(time));
}

void RunProgressWindow::closeEvent(QCloseEvent* event) {
    if (!m_finished) {
        event->ignore(); // the run cannot be left while it lasts
        return;
    }
    QDialog::closeEvent(event);
}

void RunProgressWindow::keyPressEvent(QKeyEvent* event) {
    // Escape is swallowed while the run lasts; QDialog would otherwise turn it into reject().
    if (!m_finished && event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void RunProgressWindow::reject() {
    // Refused while running, so reject cannot end the modal loop early.
    if (m_finished) {
        QDialog::reject();
    }
}

void WindowRunProgress::StepStarted(int node, const std::u16string& /*computer*/, run::RunStep step) {
    // Queued to the window's thread; a call still queued when the window goes is dropped with it.
    RunProgressWindow* window = m_window;
    QMetaObject::invokeMethod(
        window, [window, node, step] { window->ShowStep(node, step); }, Qt::QueuedConnection);
}

} // namespace console::window
