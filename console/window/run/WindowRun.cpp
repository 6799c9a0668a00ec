/*
 * Runs a new document's flow on a worker thread while a modal progress window runs the event loop
 * on the calling thread. When the flow ends, the worker posts Finish to the window as a queued
 * call, so it runs on the window's thread.
 */
#include "console/window/run/WindowRun.h"

#include "console/run/NewDocumentFlow.h"
#include "console/window/run/RunProgressWindow.h"

#include <QApplication>
#include <QMetaObject>

#include <thread>

namespace console::window {

void RunWithProgressWindow(QWidget* parent, run::VerificationState& state, store::CMDIEXAMPLEDoc& document) {
    std::array<std::u16string, 2> computers;
    computers[0] = state.selection.computers[0];
    // With a single node, the second computer name stays empty.
    if (state.selection.nodeCount == 2) {
        computers[1] = state.selection.computers[1];
    }
    RunProgressWindow window(parent, computers);
    WindowRunProgress progress(&window);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::thread worker([&state, &document, &progress, &window] {
        run::RunNewDocument(state, document, &progress);
        QMetaObject::invokeMethod(
            &window, [&window] { window.Finish(); }, Qt::QueuedConnection);
    });
    window.exec();
    // The worker holds state, document, progress and window by reference, so joining here keeps
    // them alive until it has ended.
    worker.join();
    QApplication::restoreOverrideCursor();
}

} // namespace console::window
