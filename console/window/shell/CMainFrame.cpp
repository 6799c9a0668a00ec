/*
 * Main MDI window that keeps two File and Help menu sets and swaps them in the menu bar by whether
 * a report window is active. UpdateCommands re-applies enabling, the recent-file entries, the
 * title and the menu set; it runs at construction, on sub-window activation, before a File menu
 * shows, and after opening, saving or adding a frame. Report windows are CChildFrame instances
 * that may share one ReportDocument. Settings, recent files, printer, run state and the selection
 * chooser all come from the VtarnApplication reference.
 */
#include "console/window/shell/CMainFrame.h"

#include "console/text/ConsoleText.h"
#include "console/window/help/HelpWindow.h"
#include "console/window/pictures/ConsolePictures.h"
#include "console/window/pictures/ResourceIds.h"
#include "console/window/print/PrintCommands.h"
#include "console/window/run/WindowRun.h"
#include "console/window/shell/AboutBox.h"
#include "resources/console/StringIds.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QWhatsThis>

namespace console::window {
namespace {

// Looks up a console string by its resource id and converts it from UTF-16.
QString Text(UINT id) {
    return QString::fromStdU16String(ConsoleText(id));
}

} // namespace

CMainFrame::CMainFrame(VtarnApplication& application)
    : m_application(application), m_mdiArea(new QMdiArea(this)) {
    setWindowTitle(VtarnApplication::Title());
    setWindowIcon(ConsoleIcon(kIconProgram));
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdiArea);
    // Re-applies the commands whenever the active report window changes, including to none.
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this] { UpdateCommands(); });
    CreateActions();
    CreateMenus();
    CreateStatusBar();
    ReadSettings();
    // Places the first menu set; m_menusShown is still false, so the bar is filled here.
    UpdateCommands();
}

CMainFrame::~CMainFrame() {
    // The report windows go with the area after this frame's own part is gone: they must not
    // call back into it.
    m_mdiArea->disconnect(this);
}

void CMainFrame::CreateActions() {
    // Every action is parented to the frame and connected to a member or lambda; a shortcut, when
    // given, is application-wide, so it also works while a report window has focus.
    const auto make = [this](const QString& text, auto handler, QKeySequence key = QKeySequence()) {
        auto* action = new QAction(text, this);
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setShortcutContext(Qt::ApplicationShortcut);
        }
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    m_newAction =
        make(QStringLiteral("&New\tCtrl+N"), &CMainFrame::FileNew, QKeySequence(Qt::CTRL | Qt::Key_N));
    m_openAction =
        make(QStringLiteral("&Open...\tCtrl+O"), &CMainFrame::FileOpen, QKeySequence(Qt::CTRL | Qt::Key_O));
    m_closeAction = make(QStringLiteral("&Close"), &CMainFrame::FileClose);
    // The bool from FileSave is dropped because a triggered handler returns nothing.
    m_saveAction = make(
        QStringLiteral("&Save\tCtrl+S"), [this] { static_cast<void>(FileSave()); },
        QKeySequence(Qt::CTRL | Qt::Key_S));
    m_saveAsAction = make(QStringLiteral("Save &As..."), [this] { static_cast<void>(FileSaveAs()); });
    m_printAction =
        make(QStringLiteral("&Print...\tCtrl+P"), &CMainFrame::FilePrint, QKeySequence(Qt::CTRL | Qt::Key_P));
    // The preview has no menu item; Ctrl+F2 opens it.
    m_printPreviewAction =
        make(QString(), &CMainFrame::FilePrintPreview, QKeySequence(Qt::CTRL | Qt::Key_F2));
    // It sits in no menu, so it is added to the frame itself; otherwise its shortcut would not be
    // active.
    addAction(m_printPreviewAction);
    m_printSetupAction = make(QStringLiteral("P&rint Setup..."), &CMainFrame::FilePrintSetup);
    // Exit closes the frame, which goes through closeEvent.
    m_exitAction = make(QStringLiteral("E&xit"), &QWidget::close);
    m_statusBarAction =
        make(QStringLiteral("&Status Bar"), [this](bool shown) { statusBar()->setVisible(shown); });
    m_statusBarAction->setCheckable(true);
    m_statusBarAction->setChecked(true);
    m_newWindowAction = make(QStringLiteral("&New Window"), &CMainFrame::NewWindow);
    m_cascadeAction = make(QStringLiteral("&Cascade"), [this] { m_mdiArea->cascadeSubWindows(); });
    m_tileAction = make(QStringLiteral("&Tile"), [this] { m_mdiArea->tileSubWindows(); });
    m_arrangeAction = make(QStringLiteral("&Arrange Icons"), &CMainFrame::ArrangeIcons);
    m_helpTopicsAction = make(QStringLiteral("&Help Topics"), &CMainFrame::HelpTopics);
    // The two About actions share one handler and differ only in text; each belongs to one Help
    // menu.
    m_aboutNoDocumentAction = make(QStringLiteral("&About VTARN..."), &CMainFrame::AppAbout);
    m_aboutDocumentAction = make(QStringLiteral("&About MDIEXAMPLE..."), &CMainFrame::AppAbout);
    m_helpAction = make(QString(), &CMainFrame::HelpTopics, QKeySequence(Qt::Key_F1));
    m_contextHelpAction = make(QString(), &CMainFrame::ContextHelp, QKeySequence(Qt::SHIFT | Qt::Key_F1));
    // F1 and Shift+F1 have no menu item, so they too are added to the frame to keep their
    // shortcuts active.
    addAction(m_helpAction);
    addAction(m_contextHelpAction);
    // One action per recent-file slot. Each reads the list when triggered, so a slot beyond the
    // current list does nothing.
    for (std::size_t index = 0; index < m_recentFileActions.size(); ++index) {
        m_recentFileActions[index] = make(QString(), [this, index] {
            const QStringList& files = m_application.RecentFiles().Files();
            if (static_cast<qsizetype>(index) < files.size()) {
                OpenDocumentFile(files[static_cast<qsizetype>(index)]);
            }
        });
    }
}

void CMainFrame::CreateMenus() {
    // Both File menus hold the same action objects, so enabling an action shows in either menu.
    m_fileMenuNoDocument = new QMenu(QStringLiteral("&File"), this);
    m_fileMenuNoDocument->addActions({m_newAction, m_openAction});
    m_fileMenuNoDocument->addSeparator();
    m_fileMenuNoDocument->addAction(m_printSetupAction);
    m_fileMenuDocument = new QMenu(QStringLiteral("&File"), this);
    m_fileMenuDocument->addActions({m_newAction, m_openAction, m_closeAction, m_saveAction, m_saveAsAction});
    m_fileMenuDocument->addSeparator();
    m_fileMenuDocument->addActions({m_printAction, m_printSetupAction});
    // Both File menus end with the recent files and Exit, and refresh the commands before they
    // show.
    for (QMenu* file : {m_fileMenuNoDocument, m_fileMenuDocument}) {
        file->addSeparator();
        for (QAction* recent : m_recentFileActions) {
            file->addAction(recent);
        }
        file->addSeparator();
        file->addAction(m_exitAction);
        connect(file, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommands);
    }
    m_viewMenu = new QMenu(QStringLiteral("&View"), this);
    m_viewMenu->addAction(m_statusBarAction);
    m_windowMenu = new QMenu(QStringLiteral("&Window"), this);
    // The Window menu is rebuilt each time it opens, so it lists the sub-windows of that moment.
    connect(m_windowMenu, &QMenu::aboutToShow, this, &CMainFrame::UpdateWindowMenu);
    m_helpMenuNoDocument = new QMenu(QStringLiteral("&Help"), this);
    m_helpMenuNoDocument->addAction(m_helpTopicsAction);
    m_helpMenuNoDocument->addSeparator();
    m_helpMenuNoDocument->addAction(m_aboutNoDocumentAction);
    m_helpMenuDocument = new QMenu(QStringLiteral("&Help"), this);
    m_helpMenuDocument->addAction(m_helpTopicsAction);
    m_helpMenuDocument->addSeparator();
    m_helpMenuDocument->addAction(m_aboutDocumentAction);
    // Fills the Window menu once, so it is not empty before it is first opened.
    UpdateWindowMenu();
}

void CMainFrame::CreateStatusBar() {
    m_messagePane = new QLabel(Text(console_strings::kStatusIdle), this);
    statusBar()->addWidget(m_messagePane, 1);
    // The lock keys' indicators: their texts, shown greyed (the lock states are the desktop's).
    for (const char* indicator : {"CAP", "NUM", "SCRL"}) {
        auto* pane = new QLabel(QString::fromLatin1(indicator), this);
        pane->setEnabled(false);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        // Each pane is at least as wide as "SCRL" plus 8 pixels, so all three share one width.
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 8);
        pane->setAlignment(Qt::AlignCenter);
        statusBar()->addPermanentWidget(pane);
    }
}

void CMainFrame::ReadSettings() {
    const QByteArray geometry =
        m_application.Settings().value(QStringLiteral("Settings/Geometry")).toByteArray();
    // A missing or unreadable saved geometry falls back to 900 by 640.
    if (geometry.isEmpty() || !restoreGeometry(geometry)) {
        resize(900, 640);
    }
}

void CMainFrame::WriteSettings() {
    m_application.Settings().setValue(QStringLiteral("Settings/Geometry"), saveGeometry());
}

void CMainFrame::UpdateCommands() {
    const bool hasDocument = ActiveChild() != nullptr;
    // One program start makes one run: once a run has started, New stays disabled.
    m_newAction->setEnabled(!m_application.State().runStarted);
    for (QAction* documentCommand :
         {m_closeAction, m_saveAction, m_saveAsAction, m_printAction, m_printPreviewAction, m_newWindowAction,
          m_cascadeAction, m_tileAction, m_arrangeAction}) {
        documentCommand->setEnabled(hasDocument);
    }
    UpdateRecentFileActions();
    CChildFrame* active = ActiveChild();
    setWindowTitle(active == nullptr
                       ? VtarnApplication::Title()
                       : VtarnApplication::Title() + QStringLiteral(" - ") + active->Document()->Title());
    // Enabling and the title above are applied on every call; the menu bar is rebuilt only on the
    // first call or when the document state changes.
    if (hasDocument == m_showingDocumentMenu && m_menusShown) {
        return;
    }
    m_menusShown = true;
    m_showingDocumentMenu = hasDocument;
    // Clearing removes the menus from the bar without deleting them; the frame owns them.
    menuBar()->clear();
    menuBar()->addMenu(hasDocument ? m_fileMenuDocument : m_fileMenuNoDocument);
    menuBar()->addMenu(m_viewMenu);
    if (hasDocument) {
        menuBar()->addMenu(m_windowMenu);
    }
    menuBar()->addMenu(hasDocument ? m_helpMenuDocument : m_helpMenuNoDocument);
}

void CMainFrame::UpdateRecentFileActions() {
    const QStringList& files = m_application.RecentFiles().Files();
    for (std::size_t index = 0; index < m_recentFileActions.size(); ++index) {
        const qsizetype position = static_cast<qsizetype>(index);
        const bool used = position < files.size();
        m_recentFileActions[index]->setVisible(used);
        if (used) {
            // The number is 1-based and doubles as the accelerator; only the file name is shown,
            // e.g. the third slot reads "&3 name".
            m_recentFileActions[index]->setText(QStringLiteral("&%1 %2").arg(
                QString::number(position + 1), QFileInfo(files[position]).fileName()));
        }
    }
}

void CMainFrame::UpdateWindowMenu() {
    m_windowMenu->clear();
    m_windowMenu->addActions({m_newWindowAction, m_cascadeAction, m_tileAction, m_arrangeAction});
    const QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList();
    if (!windows.isEmpty()) {
        m_windowMenu->addSeparator();
    }
    // Entries are numbered from 1, and the active window's entry is checked. Each action activates
    // the window pointer captured when the menu was built.
    for (qsizetype index = 0; index < windows.size(); ++index) {
        QMdiSubWindow* window = windows[index];
        QAction* action = m_windowMenu->addAction(
            QStringLiteral("&%1 %2").arg(QString::number(index + 1), window->windowTitle()),
            [this, window] { m_mdiArea->setActiveSubWindow(window); });
        action->setCheckable(true);
        action->setChecked(window == m_mdiArea->activeSubWindow());
    }
}

void CMainFrame::ArrangeIcons() {
    // Minimised report windows in a row along the bottom of the area.
    int left = 0;
    for (QMdiSubWindow* window : m_mdiArea->subWindowList()) {
        if (window->isMinimized()) {
            // Aligns each minimised window's bottom with the viewport's and places it right of the
            // previous one by its width; other windows are not moved.
            window->move(left, m_mdiArea->viewport()->height() - window->height());
            left += window->width();
        }
    }
}

CChildFrame* CMainFrame::ActiveChild() const {
    // nullptr when no sub-window is active or the active one is not a CChildFrame.
    return dynamic_cast<CChildFrame*>(m_mdiArea->activeSubWindow());
}

QList<CChildFrame*> CMainFrame::Children() const {
    QList<CChildFrame*> children;
    for (QMdiSubWindow* window : m_mdiArea->subWindowList()) {
        if (auto* child = dynamic_cast<CChildFrame*>(window); child != nullptr) {
            children.append(child);
        }
    }
    return children;
}

QStringList CMainFrame::MenuTitles() const {
    QStringList titles;
    for (const QAction* menu : menuBar()->actions()) {
        titles.append(menu->text());
    }
    return titles;
}

QMenu* CMainFrame::FileMenu() const {
    // Follows the set last placed by UpdateCommands, not the active window at this moment.
    return m_showingDocumentMenu ? m_fileMenuDocument : m_fileMenuNoDocument;
}

CChildFrame* CMainFrame::AddChildFrame(std::shared_ptr<ReportDocument> document) {
    // The frame has no parent until addSubWindow takes it into the area.
    auto* frame = new CChildFrame(std::move(document));
    m_mdiArea->addSubWindow(frame);
    frame->show();
    m_mdiArea->setActiveSubWindow(frame);
    // Applies the new window's menus and title at once.
    UpdateCommands();
    return frame;
}

void CMainFrame::FileNew() {
    run::VerificationState& state = m_application.State();
    // Repeats the rule behind New's disabling for callers that reach FileNew directly.
    if (state.runStarted) {
        return;
    }
    std::optional<run::TestSelection> selection = m_application.ChooseSelection(this);
    if (!selection) {
        UpdateCommands();
        return; // cancelled: no document, New stays available
    }
    state.selection = *selection;
    auto document = std::make_shared<ReportDocument>();
    // The untitled title is taken before the run, and NewDocumentMade is reported after it
    // returns.
    document->SetTitle(m_application.Template().NextUntitledTitle());
    // Blocks until the run has ended; the run writes into the document's content.
    RunWithProgressWindow(this, state, document->content);
    m_application.Template().NewDocumentMade();
    AddChildFrame(std::move(document));
}

CChildFrame* CMainFrame::OpenDocumentFile(const QString& path) {
    auto document = std::make_shared<ReportDocument>();
    QString error;
    if (!document->Open(path, error)) {
        m_application.ShowMessage(this, error);
        // A file that fails to open is dropped from the recent list, so its menu entry goes away.
        m_application.RecentFiles().Remove(path);
        UpdateCommands();
        return nullptr;
    }
    // Records the document's own path name, not the argument.
    m_application.RecentFiles().Add(document->PathName());
    return AddChildFrame(std::move(document));
}

bool CMainFrame::SaveDocumentAs(CChildFrame* frame, const QString& path) {
    if (frame == nullptr) {
        return false;
    }
    QString error;
    if (!frame->Document()->Save(path, error)) {
        m_application.ShowMessage(this, error);
        return false;
    }
    m_application.RecentFiles().Add(frame->Document()->PathName());
    // Every frame showing the same shared document takes the new title, not only the given frame.
    for (CChildFrame* child : Children()) {
        if (child->Document() == frame->Document()) {
            child->UpdateTitle();
        }
    }
    // Refreshes the recent-file entries and the main title.
    UpdateCommands();
    return true;
}

void CMainFrame::FileOpen() {
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open"), QString(),
                                                      m_application.Template().FileDialogFilter());
    if (!path.isEmpty()) {
        OpenDocumentFile(path);
    }
}

bool CMainFrame::FileSave() {
    CChildFrame* frame = ActiveChild();
    if (frame == nullptr) {
        return false;
    }
    // A document never saved has no path, so Save falls back to Save As.
    if (frame->Document()->PathName().isEmpty()) {
        return FileSaveAs();
    }
    return SaveDocumentAs(frame, frame->Document()->PathName());
}

bool CMainFrame::FileSaveAs() {
    CChildFrame* frame = ActiveChild();
    if (frame == nullptr) {
        return false;
    }
    // Suggests the title for an unsaved document, otherwise its current path.
    const QString suggested =
        frame->Document()->PathName().isEmpty() ? frame->Document()->Title() : frame->Document()->PathName();
    // No default extension: the name is kept exactly as typed.
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save As"), suggested,
                                                      m_application.Template().FileDialogFilter());
    // An empty path means the dialog was cancelled: false without a message.
    return !path.isEmpty() && SaveDocumentAs(frame, path);
}

void CMainFrame::FileClose() {
    if (CChildFrame* frame = ActiveChild(); frame != nullptr) {
        // The frame deletes itself on close, and the activation change then refreshes the menus.
        frame->close();
    }
}

void CMainFrame::FilePrint() {
    CChildFrame* frame = ActiveChild();
    if (frame == nullptr) {
        return;
    }
    // Only the NoPrinter outcome produces a message.
    if (PrintWithDialog(this, frame->View()->Report(), m_application.Printer()) == PrintOutcome::NoPrinter) {
        m_application.ShowMessage(this, Text(console_strings::kNoPrinter));
    }
}

void CMainFrame::FilePrintPreview() {
    if (CChildFrame* frame = ActiveChild(); frame != nullptr) {
        ShowPrintPreview(this, frame->View()->Report(), m_application.Printer());
    }
}

void CMainFrame::FilePrintSetup() {
    ShowPrintSetup(this, m_application.Printer());
}

void CMainFrame::HelpTopics() {
    ShowHelpTopics(this);
}

void CMainFrame::ContextHelp() {
    QWhatsThis::enterWhatsThisMode();
}

void CMainFrame::AppAbout() {
    AboutBox about(this);
    about.exec();
}

void CMainFrame::NewWindow() {
    if (CChildFrame* frame = ActiveChild(); frame != nullptr) {
        // The new frame shares the same document object, so both show one report.
        AddChildFrame(frame->Document());
    }
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // The geometry is saved before the report windows close.
    WriteSettings();
    m_mdiArea->closeAllSubWindows();
    // The close is accepted unconditionally.
    event->accept();
}

} // namespace console::window
