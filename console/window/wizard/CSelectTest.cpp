/*
 * Builds the configuration page. A picture, a logo and a single-selection list show the offered
 * configurations in their numbering order. Next succeeds only with a row selected, and it stores
 * that row's index as the selection's configuration. F1 gives pop-up help for the focused control.
 */
#include "console/window/wizard/CSelectTest.h"

#include "console/text/ConfigurationName.h"
#include "console/text/ConsoleText.h"
#include "console/window/pictures/CLogo.h"
#include "console/window/pictures/ResourceIds.h"
#include "console/window/wizard/PageControls.h"
#include "resources/console/StringIds.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>

namespace console::window {
namespace {

// The configurations the wizard offers, in list order; Kelby (3) is not offered.
constexpr LONG kOfferedConfigurations = 3;

} // namespace

CSelectTest::CSelectTest(run::TestSelection& selection, QWidget* parent)
    : QWizardPage(parent), m_selection(selection), m_introduction(new QLabel(this)),
      m_list(new QListWidget(this)), m_logo(new CLogo(this)), m_picture(new CPicture(this)) {
    setWindowTitle(QStringLiteral("Select Configuration")); // the page's caption; the wizard shows its own
    // Positions below are in dialog units derived from the page's font.
    const widgets::DialogUnits units(font());
    setMinimumSize(WizardPageSize(units));
    PlaceControl(m_introduction, units, kControlIntroduction, {17, 13, 254, 13});
    PlaceControl(m_list, units, kControlList, {169, 58, 120, 49});
    PlaceControl(m_logo, units, kControlLogo, {234, 176, 71, 11});
    PlaceControl(m_picture, units, kControlPicture, {7, 61, 148, 90});
    m_logo->Attach(kBitmapLogo);
    m_picture->Attach(kBitmapPicture);
    m_list->raise(); // above the picture where a large font lets them meet
    m_introduction->setText(
        QString::fromStdU16String(ConsoleText(console_strings::kSelectConfigurationIntro)));
    // Rows 0 to 2 are filled by configuration number, so a row's index equals its configuration's
    // number.
    for (LONG configuration = 0; configuration < kOfferedConfigurations; ++configuration) {
        m_list->addItem(QString::fromStdU16String(ConfigurationName(configuration)));
    }
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
}

// With nothing selected the page simply stays put, with no message.
bool CSelectTest::validatePage() {
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty()) {
        return false;
    }
    // Selecting the second row, for example, stores configuration 1.
    m_selection.configuration = static_cast<LONG>(m_list->row(selected.front()));
    return true;
}

// F1 is taken for pop-up help; other keys reach QWizardPage.
void CSelectTest::keyPressEvent(QKeyEvent* event) {
    if (!HandleHelpKey(event, kHelpIds)) {
        QWizardPage::keyPressEvent(event);
    }
}

} // namespace console::window
