// A whole run through the window on a copy of labs/default, at a small time scale: the selection
// (the wizard's answer, injected), the run on its worker thread under the progress window, the
// report's window, saving and opening the saved report again.
#include "console/window/common/MessageBox.h"
#include "console/window/run/RunProgressWindow.h"
#include "console/window/shell/CMainFrame.h"
#include "platform/clock/Clock.h"
#include "platform/lab/LabEnvironment.h"
#include "tests/lab/support/NodeProcesses.h"
#include "tests/lab/support/TempLab.h"
#include "tests/support/QtApplication.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace fs = std::filesystem;
using console::window::CChildFrame;
using console::window::CMainFrame;
using console::window::MessageBoxRecorder;
using console::window::RunProgressWindow;
using console::window::VtarnApplication;

QStringList ItemTexts(const QTreeWidget* tree) {
    QStringList texts;
    std::function<void(const QTreeWidgetItem*)> walk = [&](const QTreeWidgetItem* item) {
        texts.append(item->text(0));
        for (int child = 0; child < item->childCount(); ++child) {
            walk(item->child(child));
        }
    };
    for (int index = 0; index < tree->topLevelItemCount(); ++index) {
        walk(tree->topLevelItem(index));
    }
    return texts;
}

class WindowRun : public testing::Test {
protected:
    // The fixture's members are built in declaration order: m_lab first, then m_labVariable
    // pointing the lab variable at its folder, then m_nodes on that lab. They are torn down in
    // reverse, so the nodes stop before the variable is restored and the folder goes.
    WindowRun() : m_nodes(m_lab) {
        qttest::EnsureQtApplication();
        m_lab.CopyFrom(fs::path(TARN_SOURCE_DIR) / "labs" / "default");
        // The run below works at a tenth of real time, while the node processes are started at
        // full scale.
        platform::SetTimeScale(1); // this process only waits for the nodes to answer: not scaled
        m_nodes.Start("NODE1");
        m_nodes.Start("NODE2");
        platform::SetTimeScale(0.1);
    }
    // Puts the scale back to 1 so later tests in this process run at real time.
    ~WindowRun() override { platform::SetTimeScale(1); }

    labtest::TempLab m_lab;
    labtest::ScopedVariable m_labVariable{platform::lab::kLabVariable, m_lab.Folder().string()};
    labtest::NodeProcesses m_nodes;
};

TEST_F(WindowRun, ATwoNodeRunShowsItsProgressAndItsReportWhichSavesAndOpensAgain) {
    // In place of the wizard the application gets this fixed selection of NODE1 and NODE2, so
    // FileNew starts the run with no user input.
    VtarnApplication application([](QWidget*) {
        return std::optional<console::run::TestSelection>({2, 0, {u"NODE1", u"NODE2"}});
    });
    // Any message box shown from here on is recorded rather than shown, and fails the checks after
    // the run and after the reopening.
    const MessageBoxRecorder boxes;
    CMainFrame frame(application);
    frame.show();

    // While the run lasts, the progress window is the modal one; it tells each node's step.
    QStringList progress;
    // Starts true and is only ever and-ed. One tick that finds the progress window without
    // application modality, or the main frame as the modal widget, turns it false for good.
    bool mainFrameBlocked = true;
    QTimer watcher;
    // The 5 ms ticks only arrive while FileNew is running an event loop, here the progress
    // window's modal one. Each tick records the node texts of that moment.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (auto* run = dynamic_cast<RunProgressWindow*>(window); run != nullptr) {
            // Each distinct text is kept once, in the order first seen, so a node whose step
            // changed leaves more than one entry.
            for (const int node : {1, 2}) {
                if (!progress.contains(run->NodeText(node))) {
                    progress.append(run->NodeText(node));
                }
            }
            mainFrameBlocked = mainFrameBlocked && QApplication::activeModalWidget() != &frame &&
                               run->windowModality() == Qt::ApplicationModal;
        }
    });
    watcher.start(5);
    frame.FileNew();
    watcher.stop();

    EXPECT_TRUE(mainFrameBlocked);
    EXPECT_TRUE(progress.contains("Node 1: NODE1: deploying the agent")) << progress.join('\n').toStdString();
    EXPECT_TRUE(progress.filter("Node 2: NODE2: ").size() >= 2) << progress.join('\n').toStdString();
    // gtest evaluates the streamed message only when the check fails, so front() is never reached
    // on an empty list.
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes().front().text.toStdString();

    // The run leaves exactly one child frame: its report.
    ASSERT_EQ(frame.Children().size(), 1);
    CChildFrame* report = frame.Children().front();
    EXPECT_EQ(report->windowTitle(), "Cluster Test 1");
    const QStringList shown = ItemTexts(report->View());
    ASSERT_GE(shown.size(), 10);
    EXPECT_EQ(shown.front(), "Veltra Dornhelm Cluster Tessel");
    EXPECT_TRUE(shown.contains("Hostname  \"NODE1\" ")) << shown.join('\n').toStdString();
    EXPECT_TRUE(shown.contains("Hostname  \"NODE2\" ")) << shown.join('\n').toStdString();
    EXPECT_TRUE(shown.contains("ping  10.10.1.12")) << shown.join('\n').toStdString();
    // Both agents answered (the categories of probes still to come may show their error item).
    for (const char* error :
         {"ERROR: Unable to perform Tests on Computer.", "ERROR: Unable to perform Network Tests.",
          "ERROR: Unable to perform Administration Tests."}) {
        EXPECT_FALSE(shown.contains(error)) << shown.join('\n').toStdString();
    }
    EXPECT_FALSE(frame.NewAction()->isEnabled());

    // The saved file has no extension, and the reopened report takes this file name as its title.
    const fs::path saved = m_lab.Folder() / "NODE1 and NODE2";
    ASSERT_TRUE(frame.SaveDocumentAs(report, QString::fromStdString(saved.string())));
    CChildFrame* reopened = frame.OpenDocumentFile(QString::fromStdString(saved.string()));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->windowTitle(), "NODE1 and NODE2");
    // The same items in the same order as the report from the run, so saving and opening lose
    // nothing in the tree.
    EXPECT_EQ(ItemTexts(reopened->View()), shown);
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes().front().text.toStdString();
}

} // namespace
