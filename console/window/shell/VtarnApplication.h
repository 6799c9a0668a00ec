#pragma once
// The console's application object: its per-user settings ("Local AppWizard-Generated
// Applications" / "MDIEXAMPLE") with the recent-file list of 4, the document template, the
// verification state of the program's life (one run per start), the printer the report is
// printed on, the chooser a new document asks for its test selection (the wizard), and where
// the framework's messages go.
#include "console/framework/DocumentTemplate.h"
#include "console/framework/RecentFileList.h"
#include "console/run/TestSelection.h"
#include "console/run/VerificationState.h"

#include <QPrinter>
#include <QSettings>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace console::window {

// Asks for the configuration and the nodes of a new document; nullopt when cancelled.
using SelectionChooser = std::function<std::optional<run::TestSelection>(QWidget* parent)>;

inline constexpr int kRecentFileCount = 4;

class VtarnApplication {
public:
    explicit VtarnApplication(SelectionChooser chooser);
    VtarnApplication(const VtarnApplication&) = delete;
    VtarnApplication& operator=(const VtarnApplication&) = delete;

    QSettings& Settings() { return m_settings; }
    framework::DocumentTemplate& Template() { return m_template; }
    framework::RecentFileList& RecentFiles() { return m_recentFiles; }
    run::VerificationState& State() { return *m_state; }
    QPrinter& Printer() { return m_printer; }
    std::optional<run::TestSelection> ChooseSelection(QWidget* parent) const;

    // A message of the framework (a file that cannot be opened, no printer) in a message box
    // captioned with the application's name; recorded instead while a MessageBoxRecorder lives.
    static void ShowMessage(QWidget* parent, const QString& text);

    // The application's name (string 57344) and the main window's title (string 128).
    static QString Name();
    static QString Title();

private:
    QSettings m_settings;
    framework::DocumentTemplate m_template;
    framework::RecentFileList m_recentFiles;
    std::unique_ptr<run::VerificationState> m_state;
    QPrinter m_printer;
    SelectionChooser m_chooser;
};

} // namespace console::window
