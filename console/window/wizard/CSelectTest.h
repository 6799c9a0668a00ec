#pragma once
// The wizard's first page, "Select Configuration" (dialog 131): which cluster kit the computers
// are to form. Next stores the selected configuration's index in the selection (the list's order
// is the configurations' numbering, not an alphabetical one) and stays on the page while
// nothing is selected.
#include "console/run/TestSelection.h"
#include "console/window/wizard/PageControls.h"

#include <QWizardPage>

#include <array>

class QLabel;
class QListWidget;

namespace console::window {

class CLogo;
class CPicture;

class CSelectTest : public QWizardPage {
public:
    static constexpr int kControlList = 1000;
    static constexpr int kControlLogo = 1011;
    static constexpr int kControlIntroduction = 1013;
    static constexpr int kControlPicture = 1015;
    // Pop-up help contexts: control id, context id; a zero control id ends the table.
    static constexpr std::array<HelpIdPair, 3> kHelpIds{
        {{kControlList, 0x808303E8}, {kControlLogo, 40}, {0, 0}}};

    CSelectTest(run::TestSelection& selection, QWidget* parent = nullptr);

    QListWidget* ConfigurationList() const { return m_list; }

    bool validatePage() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    run::TestSelection& m_selection;
    QLabel* m_introduction;
    QListWidget* m_list;
    CLogo* m_logo;
    CPicture* m_picture;
};

} // namespace console::window
