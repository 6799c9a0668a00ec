/*
 * Holds the application-wide objects the main frame draws on: native per-user settings under the
 * application's name, the document template, the recent-file list kept in those settings, the
 * verification state, a high-resolution printer and the selection chooser.
 */
#include "console/window/shell/VtarnApplication.h"

#include "console/text/ConsoleText.h"
#include "resources/console/StringIds.h"

#include "console/window/common/MessageBox.h"

namespace console::window {
namespace {

const QString kSettingsRoot = QStringLiteral("Local AppWizard-Generated Applications");

QString Text(UINT id) {
    return QString::fromStdU16String(ConsoleText(id));
}

} // namespace

VtarnApplication::VtarnApplication(SelectionChooser chooser)
    : m_settings(QSettings::NativeFormat, QSettings::UserScope, kSettingsRoot, Name()),
      m_template(Text(console_strings::kDocumentTemplate)), m_recentFiles(m_settings, kRecentFileCount),
      m_state(std::make_unique<run::VerificationState>()), m_printer(QPrinter::HighResolution),
      m_chooser(std::move(chooser)) {}

std::optional<run::TestSelection> VtarnApplication::ChooseSelection(QWidget* parent) const {
    // Without a chooser, every New is treated as cancelled.
    if (!m_chooser) {
        return std::nullopt;
    }
    return m_chooser(parent);
}

void VtarnApplication::ShowMessage(QWidget* parent, const QString& text) {
    // The application's name serves as the message box's caption.
    ShowExclamationBox(parent, Name(), text);
}

// Name and Title are static and read the string table on each call.
QString VtarnApplication::Name() {
    return Text(console_strings::kApplicationName);
}

QString VtarnApplication::Title() {
    return Text(console_strings::kProgramTitle);
}

} // namespace console::window
