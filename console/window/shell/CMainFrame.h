#pragma once
// The console's main window: the report windows inside it, menu 128 while none is open and
// menu 129 while one is, the accelerators, and the status bar. Its commands are the framework's
// (New, Open, Save, Print, the Window menu, Help); New runs the test selection's verification
// and stays disabled once a run has started.
#include "console/window/shell/CChildFrame.h"
#include "console/window/shell/VtarnApplication.h"

#include <QList>
#include <QMainWindow>

#include <array>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;

namespace console::window {

class CMainFrame : public QMainWindow {
public:
    explicit CMainFrame(VtarnApplication& application);
    ~CMainFrame() override;

    // File > New: the selection, then the run, then the report's window. Nothing when a run
    // has started already or the selection is cancelled.
    void FileNew();
    // Opens a saved report in a window of its own; nullptr (after the framework's message)
    // when the file cannot be read.
    CChildFrame* OpenDocumentFile(const QString& path);
    // Saves the active report to `path`; false after the framework's message.
    bool SaveDocumentAs(CChildFrame* frame, const QString& path);

    // The commands behind the menus and keys, dialogs included.
    void FileOpen();
    bool FileSave();
    bool FileSaveAs();
    void FileClose();
    void FilePrint();
    void FilePrintPreview();
    void FilePrintSetup();
    void HelpTopics();
    void ContextHelp();
    void AppAbout();

    CChildFrame* ActiveChild() const;
    QList<CChildFrame*> Children() const;
    QAction* NewAction() const { return m_newAction; }
    // The menus in the menu bar now, by their titles ("&File", "&View", ...).
    QStringList MenuTitles() const;
    QMenu* FileMenu() const;
    QLabel* MessagePane() const { return m_messagePane; }

    // Applies the commands' enabling rules and the menu of the active window.
    void UpdateCommands();

private:
    void CreateActions();
    void CreateMenus();
    void CreateStatusBar();
    void ReadSettings();
    void WriteSettings();
    void UpdateRecentFileActions();
    void UpdateWindowMenu();
    void ArrangeIcons();
    CChildFrame* AddChildFrame(std::shared_ptr<ReportDocument> document);
    void NewWindow();

    void closeEvent(QCloseEvent* event) override;

    VtarnApplication& m_application;
    QMdiArea* m_mdiArea;
    QLabel* m_messagePane = nullptr;

    QAction* m_newAction = nullptr;
    QAction* m_openAction = nullptr;
    QAction* m_closeAction = nullptr;
    QAction* m_saveAction = nullptr;
    QAction* m_saveAsAction = nullptr;
    QAction* m_printAction = nullptr;
    QAction* m_printPreviewAction = nullptr;
    QAction* m_printSetupAction = nullptr;
    QAction* m_exitAction = nullptr;
    QAction* m_statusBarAction = nullptr;
    QAction* m_newWindowAction = nullptr;
    QAction* m_cascadeAction = nullptr;
    QAction* m_tileAction = nullptr;
    QAction* m_arrangeAction = nullptr;
    QAction* m_helpTopicsAction = nullptr;
    QAction* m_aboutNoDocumentAction = nullptr;
    QAction* m_aboutDocumentAction = nullptr;
    QAction* m_helpAction = nullptr;
    QAction* m_contextHelpAction = nullptr;
    std::array<QAction*, kRecentFileCount> m_recentFileActions{};

    // Menu 128 (no report open): File, View, Help. Menu 129: File, View, Window, Help.
    QMenu* m_fileMenuNoDocument = nullptr;
    QMenu* m_fileMenuDocument = nullptr;
    QMenu* m_viewMenu = nullptr;
    QMenu* m_windowMenu = nullptr;
    QMenu* m_helpMenuNoDocument = nullptr;
    QMenu* m_helpMenuDocument = nullptr;
    bool m_showingDocumentMenu = false;
    bool m_menusShown = false;
};

} // namespace console::window
