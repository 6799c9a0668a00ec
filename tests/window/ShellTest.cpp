// The main frame on Qt's offscreen platform: its menus, File > New before and after a run, a
// saved report opened at start-up without the wizard, saving, the recent-file list, the document
// template's names and the command line.
#include "console/framework/DocumentTemplate.h"
#include "console/framework/RecentFileList.h"
#include "console/store/DocumentFile.h"
#include "console/window/common/MessageBox.h"
#include "console/window/shell/CMainFrame.h"
#include "console/window/shell/CommandLine.h"
#include "console/window/shell/WindowMain.h"
#include "platform/clock/Clock.h"
#include "platform/lab/LabEnvironment.h"
#include "tests/lab/support/NodeProcesses.h"
#include "tests/lab/support/TempLab.h"
#include "tests/report/ReportFixtures.h"
#include "tests/support/QtApplication.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;
using console::run::TestSelection;
using console::window::CMainFrame;
using console::window::MessageBoxRecorder;
using console::window::VtarnApplication;

// The texts of a menu's visible items, "-" for a separator.
QStringList VisibleItems(const QMenu* menu) {
    // Hidden actions are skipped, so the list shows only what the menu displays.
    QStringList items;
    for (const QAction* action : menu->actions()) {
        if (action->isVisible()) {
            items.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        }
    }
    return items;
}

// The same top-level listing as in the report view tests, here for the report window's tree.
QStringList TopLevelTexts(const QTreeWidget* tree) {
    QStringList texts;
    for (int index = 0; index < tree->topLevelItemCount(); ++index) {
        texts.append(tree->topLevelItem(index)->text(0));
    }
    return texts;
}

// Each test starts from empty user settings. The application's chooser callback counts its calls
// and returns m_selection, which stays empty unless a test sets it, so by default the wizard
// behaves as cancelled.
class MainFrame : public testing::Test {
protected:
    MainFrame() {
        qttest::EnsureQtApplication();
        // A first start: no recent files, no window place.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Local AppWizard-Generated Applications",
                  "MDIEXAMPLE")
            .clear();
        // Stands in for the selection wizard: no dialog is shown, and each File > New is counted
        // in m_chooserCalls.
        m_application = std::make_unique<VtarnApplication>([this](QWidget*) {
            ++m_chooserCalls;
            return m_selection;
        });
        m_frame = std::make_unique<CMainFrame>(*m_application);
    }

    // Writes the document to a file in the test's own folder and returns its path. A failed save
    // fails the test with the store's message.
    QString SaveReport(const std::string& name, const console::store::CMDIEXAMPLEDoc& document) const {
        std::string message;
        const fs::path path = m_files.Folder() / name;
        EXPECT_TRUE(console::store::SaveDocumentFile(path, document, message)) << message;
        return QString::fromStdString(path.string());
    }

    labtest::TempLab m_files;
    std::optional<TestSelection> m_selection;
    int m_chooserCalls = 0;
    // The tests read the frame's message boxes, with their texts, from this recorder.
    MessageBoxRecorder m_boxes;
    std::unique_ptr<VtarnApplication> m_application;
    // Declared after m_application, so the frame, which is built from the application, is
    // destroyed first.
    std::unique_ptr<CMainFrame> m_frame;
};

// Without a report the menus are File, View and Help. Opening one adds Window and the document
// commands, and closing it returns to the short menus.
TEST_F(MainFrame, ItsMenusAreMenu128WithoutAReportAnd129WithOne) {
    EXPECT_EQ(m_frame->MenuTitles(), QStringList({"&File", "&View", "&Help"}));
    EXPECT_EQ(VisibleItems(m_frame->FileMenu()),
              QStringList({"&New\tCtrl+N", "&Open...\tCtrl+O", "-", "P&rint Setup...", "-", "-", "E&xit"}));
    EXPECT_EQ(m_frame->windowTitle(), "Veltra Tarn");
    EXPECT_EQ(m_frame->MessagePane()->text(), "For Help, press F1");

    ASSERT_NE(m_frame->OpenDocumentFile(
                  SaveReport("report", report_test::ToDocument(report_test::TwoPassingNodes()))),
              nullptr);
    EXPECT_EQ(m_frame->MenuTitles(), QStringList({"&File", "&View", "&Window", "&Help"}));
    EXPECT_EQ(VisibleItems(m_frame->FileMenu()),
              QStringList({"&New\tCtrl+N", "&Open...\tCtrl+O", "&Close", "&Save\tCtrl+S", "Save &As...", "-",
                           "&Print...\tCtrl+P", "P&rint Setup...", "-", "&1 report", "-", "E&xit"}));
    EXPECT_EQ(m_frame->windowTitle(), "Veltra Tarn - report");
    const QList<QAction*> menus = m_frame->menuBar()->actions();
    EXPECT_EQ(VisibleItems(menus[2]->menu()).mid(0, 4),
              QStringList({"&New Window", "&Cascade", "&Tile", "&Arrange Icons"}));
    EXPECT_EQ(VisibleItems(menus[3]->menu()), QStringList({"&Help Topics", "-", "&About MDIEXAMPLE..."}));

    m_frame->FileClose();
    // Processing deferred deletes actually removes the closed child frame before the menus are
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_frame->MenuTitles(), QStringList({"&File", "&View", "&Help"}));
}

// With no selection, File > New shows no report window and leaves New enabled, so a second File >
// New asks the chooser again.
TEST_F(MainFrame, ACancelledWizardLeavesNoWindowAndNewEnabled) {
    m_frame->FileNew();
    EXPECT_EQ(m_chooserCalls, 1);
    EXPECT_TRUE(m_frame->Children().isEmpty());
    EXPECT_TRUE(m_frame->NewAction()->isEnabled());
    m_frame->FileNew(); // and New asks again
    EXPECT_EQ(m_chooserCalls, 2);
}

// A run against a computer outside any lab produces a report of error items. After that run New
// stays disabled for good, even with no window left, while opening saved reports still works.
TEST_F(MainFrame, AfterARunNewStaysDisabledAndSavedReportsStillOpen) {
    // A computer of no lab: the run cannot reach it, and its report says so.
    const labtest::ScopedVariable noLab(platform::lab::kLabVariable, std::nullopt);
    // Speeds up the run's timed waits a hundredfold; the scale is set back to 1 straight after the
    // run.
    platform::SetTimeScale(0.01);
    m_selection = TestSelection{1, 0, {u"NOWHERE", u""}};
    m_frame->FileNew();
    platform::SetTimeScale(1);

    ASSERT_EQ(m_frame->Children().size(), 1);
    console::window::CChildFrame* report = m_frame->Children().front();
    // The first new document takes its title from the template's name plus its counter, as in
    // "Cluster Test 1".
    EXPECT_EQ(report->windowTitle(), "Cluster Test 1");
    EXPECT_EQ(m_frame->windowTitle(), "Veltra Tarn - Cluster Test 1");
    EXPECT_EQ(
        TopLevelTexts(report->View()),
        QStringList({"Veltra Dornhelm Cluster Tessel", "ERROR: Unable to perform Tests on Computer.",
                     "ERROR: Unable to perform Network Tests.", "ERROR: Unable to perform Storage Tests.",
                     "ERROR: Unable to perform Administration Tests."}));
    EXPECT_FALSE(m_frame->NewAction()->isEnabled());
    m_frame->FileNew();
    // New is disabled, so the chooser is not called a second time.
    EXPECT_EQ(m_chooserCalls, 1) << "a second run was offered";

    // Disabled with and without a report window; Open still works.
    report->close();
    // Deletes the closed report window so that Children() no longer lists it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_frame->Children().isEmpty());
    EXPECT_FALSE(m_frame->NewAction()->isEnabled());
    EXPECT_NE(m_frame->OpenDocumentFile(
                  SaveReport("saved", report_test::ToDocument(report_test::TwoPassingNodes()))),
              nullptr);
    EXPECT_FALSE(m_frame->NewAction()->isEnabled());
    EXPECT_TRUE(m_boxes.Boxes().empty()) << m_boxes.Boxes().front().text.toStdString();
}

// A single file argument opens that report without the chooser, adds it to the recent files and
// returns kExitNormal. A file that cannot be read gives kExitStartFailed and one message box
// naming the file.
TEST_F(MainFrame, ASavedReportNamedAtStartUpOpensWithoutTheWizard) {
    const QString path =
        SaveReport("two nodes.tarn", report_test::ToDocument(report_test::TwoPassingNodes()));
    console::window::CommandLine commandLine;
    QString error;
    ASSERT_TRUE(console::window::ParseCommandLine({path}, commandLine, error));
    EXPECT_EQ(console::window::RunFirstCommand(*m_frame, commandLine), console::window::kExitNormal);
    EXPECT_EQ(m_chooserCalls, 0);
    ASSERT_EQ(m_frame->Children().size(), 1);
    EXPECT_EQ(m_frame->Children().front()->windowTitle(), "two nodes.tarn");
    EXPECT_EQ(m_application->RecentFiles().Files(), QStringList({path}));
    EXPECT_TRUE(m_frame->NewAction()->isEnabled());

    // A file that is no report: the framework's message names it, and the start fails.
    const QString missing = QString::fromStdString((m_files.Folder() / "missing.tarn").string());
    ASSERT_TRUE(console::window::ParseCommandLine({missing}, commandLine, error));
    EXPECT_EQ(console::window::RunFirstCommand(*m_frame, commandLine), console::window::kExitStartFailed);
    ASSERT_EQ(m_boxes.Boxes().size(), 1U);
    EXPECT_TRUE(m_boxes.Boxes().front().text.contains("missing.tarn"))
        << m_boxes.Boxes().front().text.toStdString();
    EXPECT_EQ(m_chooserCalls, 0);
}

// Save As writes to exactly the path given, with no extension added, and retitles the window. A
// later read gives back an equal document, and the path heads the recent files. A failed save
// shows one box naming the path and leaves the title as it was.
TEST_F(MainFrame, SavingKeepsTheNameAsTypedAndReportsWhatFails) {
    const auto document = report_test::ToDocument(report_test::TwoPassingNodes());
    console::window::CChildFrame* frame = m_frame->OpenDocumentFile(SaveReport("original", document));
    ASSERT_NE(frame, nullptr);
    const fs::path copy = m_files.Folder() / "copy";
    ASSERT_TRUE(m_frame->SaveDocumentAs(frame, QString::fromStdString(copy.string())));
    EXPECT_TRUE(fs::exists(copy)) << "no extension is added";
    EXPECT_EQ(frame->windowTitle(), "copy");
    console::store::CMDIEXAMPLEDoc reread;
    std::string message;
    ASSERT_TRUE(console::store::OpenDocumentFile(copy, reread, message)) << message;
    EXPECT_EQ(reread, document);
    EXPECT_EQ(m_application->RecentFiles().Files().front(), QString::fromStdString(copy.string()));

    const QString unwritable = QString::fromStdString((m_files.Folder() / "no folder" / "copy").string());
    EXPECT_FALSE(m_frame->SaveDocumentAs(frame, unwritable));
    ASSERT_EQ(m_boxes.Boxes().size(), 1U);
    EXPECT_TRUE(m_boxes.Boxes().front().text.contains("no folder"))
        << m_boxes.Boxes().front().text.toStdString();
    EXPECT_EQ(frame->windowTitle(), "copy");
}

// The template string holds newline-separated fields: the document name "Cluster Test " is the
// second field and the file type name the seventh. NextUntitledTitle only looks ahead to the next
// number, and only NewDocumentMade advances it.
TEST(DocumentTemplate, NamesNewDocumentsAndOffersEveryFile) {
    console::framework::DocumentTemplate names(
        QStringLiteral("\nCluster Test \nCluster Test \n\n\nCMDIEXAMPLE\nCMDIEXAMPLE Document"));
    EXPECT_EQ(names.DocumentName(), "Cluster Test ");
    EXPECT_EQ(names.FileTypeName(), "CMDIEXAMPLE Document");
    EXPECT_EQ(names.DefaultExtension(), "");
    EXPECT_EQ(names.FileDialogFilter(), "All Files (*)");
    EXPECT_EQ(names.NextUntitledTitle(), "Cluster Test 1");
    EXPECT_EQ(names.NextUntitledTitle(), "Cluster Test 1") << "only a document made counts";
    names.NewDocumentMade();
    EXPECT_EQ(names.NextUntitledTitle(), "Cluster Test 2");
    // A template cut short has empty fields, not a crash.
    EXPECT_EQ(console::framework::DocumentTemplate(QStringLiteral("\nName ")).NextUntitledTitle(), "Name 1");
}

// Example: adding a to d gives {d, c, b, a}. Adding e drops a, giving {e, d, c, b}. Adding c again
// moves it to the front, giving {c, e, d, b}. Removing e gives {c, d, b}, which a new list reads
// back from the same INI file once the first QSettings has gone out of scope.
TEST(RecentFileList, KeepsTheFourLastFilesNewestFirstAcrossStarts) {
    labtest::TempLab folder;
    const QString file = QString::fromStdString((folder.Folder() / "settings.ini").string());
    {
        QSettings settings(file, QSettings::IniFormat);
        console::framework::RecentFileList recent(settings, 4);
        for (const char* path : {"/a", "/b", "/c", "/d", "/e", "/c"}) {
            recent.Add(QString::fromLatin1(path));
        }
        EXPECT_EQ(recent.Files(), QStringList({"/c", "/e", "/d", "/b"}));
        recent.Remove("/e");
    }
    QSettings settings(file, QSettings::IniFormat);
    console::framework::RecentFileList again(settings, 4);
    EXPECT_EQ(again.Files(), QStringList({"/c", "/d", "/b"}));
}

// No arguments means a new document, a single name opens it, "/p FILE" prints and "/pt FILE
// PRINTER" prints to the named printer. A missing operand, two bare names, an unknown switch or an
// empty name are all refused with an error text.
TEST(WindowCommandLine, TellsTheFirstCommand) {
    using console::window::Startup;
    struct Case {
        QStringList arguments;
        bool valid;
        Startup startup;
        QString file;
        QString printer;
    };
    const Case cases[] = {
        {{}, true, Startup::NewDocument, "", ""},
        {{"report.tarn"}, true, Startup::OpenDocument, "report.tarn", ""},
        {{"/p", "report.tarn"}, true, Startup::Print, "report.tarn", ""},
        {{"/pt", "report.tarn", "out.pdf"}, true, Startup::PrintTo, "report.tarn", "out.pdf"},
        {{"/p"}, false, {}, "", ""},
        {{"/pt", "report.tarn"}, false, {}, "", ""},
        {{"a", "b"}, false, {}, "", ""},
        {{"--frobnicate"}, false, {}, "", ""},
        {{""}, false, {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        console::window::CommandLine commandLine;
        QString error;
        ASSERT_EQ(console::window::ParseCommandLine(c.arguments, commandLine, error), c.valid);
        if (c.valid) {
            EXPECT_EQ(commandLine.startup, c.startup);
            EXPECT_EQ(commandLine.file, c.file);
            EXPECT_EQ(commandLine.printer, c.printer);
        } else {
            // Only for refused command lines: the error text must not be empty.
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

// The program itself: its print switch writes a PDF without a window, and its exit statuses.
TEST(VtarnProgram, PrintsASavedReportAndExitsWithItsStatus) {
    labtest::TempLab folder;
    const fs::path report = folder.Folder() / "report";
    std::string message;
    ASSERT_TRUE(console::store::SaveDocumentFile(
        report, report_test::ToDocument(report_test::TwoPassingNodes()), message));
    const std::string vtarn = labtest::Program("vtarn").string();
    const fs::path pdf = folder.Folder() / "report.pdf";
    struct Case {
        std::string command;
        int status;
        const char* output;
    };
    // The expected statuses are 0 for a printed report, 1 for a missing report or a start with no
    // display, 2 when the printer fails, and 64 for an unknown switch. "env -u" clears the display
    // variables so that no platform can be opened.
    const Case cases[] = {
        {"QT_QPA_PLATFORM=offscreen " + vtarn + " /pt " + report.string() + " " + pdf.string(), 0, ""},
        {"QT_QPA_PLATFORM=offscreen " + vtarn + " /pt " + (folder.Folder() / "none").string() + " x.pdf", 1,
         "none"},
        {"QT_QPA_PLATFORM=offscreen " + vtarn + " /pt " + report.string() + " /no/such/folder/x.pdf", 2,
         "Could not create printer DC"},
        {"env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY " + vtarn, 1, "vtarn --batch"},
        {vtarn + " --frobnicate", 64, "usage: vtarn"},
        {vtarn + " --help", 0, "vtarn /pt FILE PRINTER"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const auto [output, status] = labtest::RunCommand(c.command);
        EXPECT_EQ(status, c.status) << output;
        EXPECT_NE(output.find(c.output), std::string::npos) << output;
    }
    // Only the first command wrote this PDF; its size shows that pages were actually drawn.
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_GT(fs::file_size(pdf), 1000u);
}

} // namespace
