/*
 * Shows the wizard from its first page, modal, and returns the selection it filled, or nullopt
 * unless it was accepted.
 */
#include "console/window/wizard/NewDocumentWizard.h"

#include "console/window/wizard/CWizard.h"
#include "resources/console/StringIds.h"

namespace console::window {

std::optional<run::TestSelection> RunNewDocumentWizard(QWidget* parent) {
    // The pages write into this local value, which outlives the wizard and is returned by copy.
    run::TestSelection selection;
    CWizard wizard(console_strings::kWizardCaption, parent, CWizard::kConfigurationPage, selection);
    if (wizard.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return selection;
}

} // namespace console::window
