/*
 * Builds the two-page wizard over one shared selection, in classic style. It swallows Escape so
 * that only Cancel or the close button can end it.
 */
#include "console/window/wizard/CWizard.h"

#include "console/text/ConsoleText.h"
#include "console/window/wizard/CFindNode.h"
#include "console/window/wizard/CSelectTest.h"

#include <QKeyEvent>

namespace console::window {

CWizard::CWizard(UINT captionId, QWidget* parent, int firstPage, run::TestSelection& selection)
    : QWizard(parent), m_configurationPage(new CSelectTest(selection)), m_nodePage(new CFindNode(selection)) {
    setWindowTitle(QString::fromStdU16String(ConsoleText(captionId)));
    setWizardStyle(QWizard::ClassicStyle);
    setPage(kConfigurationPage, m_configurationPage);
    setPage(kNodePage, m_nodePage);
    // `firstPage` must be one of kConfigurationPage or kNodePage.
    setStartId(firstPage);
}

void CWizard::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept(); // only Cancel or the close button end the wizard
        return;
    }
    QWizard::keyPressEvent(event);
}

} // namespace console::window
