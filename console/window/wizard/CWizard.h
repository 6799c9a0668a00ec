#pragma once
// The two-page wizard that asks for a run's configuration and computers: "Select Configuration"
// (CSelectTest), then "Select Nodes" (CFindNode). It ends with Finish, having written the
// selection, or with Cancel or the window's close button; the Escape key does not end it.
#include "console/run/TestSelection.h"
#include "platform/win32/WinTypes.h"

#include <QWizard>

namespace console::window {

class CFindNode;
class CSelectTest;

class CWizard : public QWizard {
public:
    static constexpr int kConfigurationPage = 0;
    static constexpr int kNodePage = 1;

    // `captionId`: the console text of the window title. The pages write into `selection`,
    // which must outlive the wizard.
    CWizard(UINT captionId, QWidget* parent, int firstPage, run::TestSelection& selection);

    CSelectTest* ConfigurationPage() const { return m_configurationPage; }
    CFindNode* NodePage() const { return m_nodePage; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CSelectTest* m_configurationPage;
    CFindNode* m_nodePage;
};

} // namespace console::window
