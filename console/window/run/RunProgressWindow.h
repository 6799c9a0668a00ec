#pragma once
// The window a run shows while it lasts: each node's computer and current step, and the time
// the run has taken. It is application modal, cannot be closed or escaped by the user, and ends
// itself when the run ends (Finish); the main window keeps painting behind it.
#include "console/run/RunProgress.h"

#include <QDialog>
#include <QElapsedTimer>

#include <array>

class QLabel;
class QTimer;

namespace console::window {

class RunProgressWindow : public QDialog {
public:
    // `computers`: node 1's and node 2's names; an empty name is a node the run does not have.
    RunProgressWindow(QWidget* parent, const std::array<std::u16string, 2>& computers);

    // What node 1 or 2 is doing now. Called on the user-interface thread.
    void ShowStep(int node, run::RunStep step);
    // Ends the window (and its modal loop): the run is over.
    void Finish();

    QString NodeText(int node) const;
    QString ElapsedText() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void ShowElapsed();

    std::array<std::u16string, 2> m_computers;
    std::array<QLabel*, 2> m_nodeLabels{};
    QLabel* m_elapsedLabel;
    QTimer* m_clock;
    QElapsedTimer m_elapsed;
    bool m_finished = false;
};

// Passes the run's steps, reported on the workers' threads, to the window on its own thread.
class WindowRunProgress final : public run::RunProgress {
public:
    explicit WindowRunProgress(RunProgressWindow* window) : m_window(window) {}
    void StepStarted(int node, const std::u16string& computer, run::RunStep step) override;

private:
    RunProgressWindow* m_window;
};

} // namespace console::window
