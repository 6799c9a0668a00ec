#pragma once
// The wizard's second page, "Select Nodes" (dialog 130): one or two computers for the cluster,
// typed into the "Computer Name" box or picked in the network tree, moved with "&Add>>" under
// the "Cluster" item of the selected list. A typed name is taken only once the current account
// is found to administer that computer; a picked domain or server is taken as the tree shows it.
// A name already selected (ignoring case) is skipped silently; a third computer is refused with
// message 1711. Finish writes the node count and the names in upper case into the selection, or
// shows message 1712 while no computer is selected.
#include "console/run/TestSelection.h"
#include "console/window/browse/ShellIconList.h"
#include "console/window/wizard/PageControls.h"

#include <QWizardPage>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace console::window {

class CLogo;
class CNetworkBrowseCtrl;

class CFindNode : public QWizardPage {
public:
    static constexpr int kControlComputerName = 1002;
    static constexpr int kControlComputerLabel = 1003;
    static constexpr int kControlAvailableLabel = 1004;
    static constexpr int kControlSelectedLabel = 1005;
    static constexpr int kControlNetworkTree = 1006;
    static constexpr int kControlAdd = 1007;
    static constexpr int kControlSelectedList = 1008;
    static constexpr int kControlRemove = 1009;
    static constexpr int kControlDescription = 1010;
    static constexpr int kControlLogo = 1011;
    // Pop-up help contexts: control id, context id; a zero control id ends the table.
    static constexpr std::array<HelpIdPair, 9> kHelpIds{{{kControlComputerLabel, 0x808203EB},
                                                         {kControlAvailableLabel, 0x808203EC},
                                                         {kControlNetworkTree, 0x808203EE},
                                                         {kControlSelectedLabel, 0x808203ED},
                                                         {kControlAdd, 0x808203EF},
                                                         {kControlRemove, 0x808203F1},
                                                         {kControlSelectedList, 0x808203F0},
                                                         {kControlLogo, 40},
                                                         {0, 0}}};
    static constexpr int kMaximumComputers = 2;

    // Where the next Add takes its name from: the control that last had the focus.
    enum class InputSource { NetworkTree = 1, ComputerName = 2 };

    CFindNode(run::TestSelection& selection, QWidget* parent = nullptr);

    QLineEdit* ComputerNameBox() const { return m_computerName; }
    CNetworkBrowseCtrl* NetworkTree() const { return m_networkTree; }
    QTreeWidget* SelectedList() const { return m_selectedList; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* RemoveButton() const { return m_remove; }
    InputSource Source() const { return m_inputSource; }
    // The selected computers' names as the list shows them, in order.
    QStringList SelectedComputers() const;

    void initializePage() override;
    bool isComplete() const override;
    bool validatePage() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Add();
    void AddTypedName();
    void AddPickedResource();
    void Remove();
    // The item of the selected list of `kind` (the "Cluster" item or a computer) whose text
    // equals `text` ignoring case; a computer may be named "Cluster" too.
    QTreeWidgetItem* FindEntry(const QString& text, int kind) const;
    QTreeWidgetItem* FindOrCreateCluster();
    int ComputerCount() const;
    // Puts `name` under "Cluster" and offers Finish; false when it is there already (nothing
    // said) or two computers are (message 1711).
    [[nodiscard]] bool AddComputer(const QString& name);
    void SetFinishEnabled(bool enabled);

    run::TestSelection& m_selection;
    InputSource m_inputSource = InputSource::NetworkTree;
    ShellIconList m_icons;
    QLabel* m_description;
    QLineEdit* m_computerName;
    CNetworkBrowseCtrl* m_networkTree;
    QTreeWidget* m_selectedList;
    QPushButton* m_add;
    QPushButton* m_remove;
    CLogo* m_logo;
    bool m_finishEnabled = false;
};

} // namespace console::window
