#include "console/window/wizard/CSelectTest.h"

#include "console/text/ConfigurationName.h"
#include "console/text/ConsoleText.h"
#include "console/window/wizard/PageControls.h"
#include "resources/console/StringIds.h"

#include <QLabel>
#include <QListWidget>

namespace console::window {
namespace {

// The configurations the wizard offers, in list order; Kelby (3) is not offered.
constexpr LONG kOfferedConfigurations = 3;

} // namespace

CSelectTest::CSelectTest(run::TestSelection& selection, QWidget* parent)
    : QWizardPage(parent), m_selection(selection), m_introduction(new QLabel(this)),
      m_list(new QListWidget(this)), m_logo(new QLabel(QStringLiteral("Veltra Logo"), this)),
      m_picture(new QLabel(QStringLiteral("Picture BMP"), this)) {
    setWindowTitle(QStringLiteral("Select Configuration")); // the page's caption; the wizard shows its own
    setMinimumSize(WizardPageSize(font()));
    PlaceControl(m_introduction, kControlIntroduction, {17, 13, 254, 13});
    PlaceControl(m_list, kControlList, {169, 58, 120, 49});
    PlaceControl(m_logo, kControlLogo, {234, 176, 71, 11});
    PlaceControl(m_picture, kControlPicture, {7, 61, 148, 90});
    m_list->raise(); // above the picture where a large font lets them meet
    m_introduction->setText(
        QString::fromStdU16String(ConsoleText(console_strings::kSelectConfigurationIntro)));
    for (LONG configuration = 0; configuration < kOfferedConfigurations; ++configuration) {
        m_list->addItem(QString::fromStdU16String(ConfigurationName(configuration)));
    }
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
}

bool CSelectTest::validatePage() {
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty()) {
        return false;
    }
    m_selection.configuration = static_cast<LONG>(m_list->row(selected.front()));
    return true;
}

} // namespace console::window
