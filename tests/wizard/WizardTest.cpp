// The new-document wizard on Qt's offscreen platform, driven as a user drives it, on a temporary
// lab whose NODE1 runs (NODE2 and the workstation are down): the configuration page's Next, Back
// and Escape, the node page's typed names with their administrator check, names picked in the
// network tree, the limit of two computers, Remove, and Finish with its upper-case names. Message
// boxes are recorded instead of shown.
#include "console/text/ConsoleText.h"
#include "console/window/browse/CNetworkBrowseCtrl.h"
#include "console/window/common/MessageBox.h"
#include "console/window/help/PopupHelp.h"
#include "console/window/wizard/CFindNode.h"
#include "console/window/wizard/CSelectTest.h"
#include "console/window/wizard/CWizard.h"
#include "console/window/wizard/NewDocumentWizard.h"
#include "console/window/wizard/PageControls.h"
#include "platform/lab/LabEnvironment.h"
#include "resources/console/StringIds.h"
#include "tests/lab/support/WorkstationLab.h"
#include "tests/support/QtApplication.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWhatsThis>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>

namespace {

using console::window::CFindNode;
using console::window::CSelectTest;
using console::window::CWizard;
using console::window::RecordedMessageBox;
namespace env = platform::lab;

QString Text(UINT id) {
    return QString::fromStdU16String(console::ConsoleText(id));
}

// Gives `control` the focus and tells it so at once, as the window system does for a window
// that is active (the offscreen platform leaves none active once a "please wait" notice
// has come and gone).
void Focus(QWidget* control) {
    control->setFocus();
    QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(control, &focusIn);
}

// The pop-up help texts on screen.
int ShownPopUps() {
    int shown = 0;
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && QByteArray(widget->metaObject()->className()) == "QWhatsThat") {
            ++shown;
        }
    }
    return shown;
}

class Wizard : public labtest::WorkstationLab {
protected:
    Wizard() {
        qttest::EnsureQtApplication();
        m_wizard = std::make_unique<CWizard>(console_strings::kWizardCaption, nullptr,
                                             CWizard::kConfigurationPage, m_selection);
        m_wizard->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_wizard.get()));
    }

    CFindNode& Nodes() const { return *m_wizard->NodePage(); }
    QListWidget& Configurations() const { return *m_wizard->ConfigurationPage()->ConfigurationList(); }
    void Click(QWizard::WizardButton button) const { m_wizard->button(button)->click(); }
    bool Offered(QWizard::WizardButton button) const {
        return m_wizard->button(button)->isVisible() && m_wizard->button(button)->isEnabled();
    }

    void GoToNodes(int configuration = 0) {
        Configurations().setCurrentRow(configuration);
        Click(QWizard::NextButton);
        ASSERT_EQ(m_wizard->currentId(), CWizard::kNodePage);
    }

    // Types `name` into the computer-name box and presses Add.
    void Type(const QString& name) const {
        Focus(Nodes().ComputerNameBox());
        Nodes().ComputerNameBox()->setText(name);
        Nodes().AddButton()->click();
    }

    // Selects the network tree's item `text` (opened down to the domain's servers) and presses Add.
    void Pick(const QString& text) const {
        console::window::CNetworkBrowseCtrl& tree = *Nodes().NetworkTree();
        Focus(&tree);
        QTreeWidgetItem* root = tree.topLevelItem(0);
        tree.expandItem(root);
        tree.expandItem(root->child(0));           // the provider
        tree.expandItem(root->child(0)->child(0)); // TARNDOM
        const QList<QTreeWidgetItem*> found = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        tree.setCurrentItem(found.front());
        Nodes().AddButton()->click();
    }

    void SelectInList(const QString& text) const {
        const QList<QTreeWidgetItem*> found =
            Nodes().SelectedList()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        Nodes().SelectedList()->setCurrentItem(found.front());
    }

    void PressEscape() const {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_wizard.get(),
                        Qt::Key_Escape);
    }

    console::run::TestSelection m_selection;
    console::window::MessageBoxRecorder m_boxes;
    std::unique_ptr<CWizard> m_wizard;
};

void ExpectBoxes(std::vector<RecordedMessageBox> boxes, std::vector<RecordedMessageBox> expected) {
    ASSERT_EQ(boxes.size(), expected.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].caption.toStdString(), expected[i].caption.toStdString());
        EXPECT_EQ(boxes[i].text.toStdString(), expected[i].text.toStdString());
    }
}

TEST_F(Wizard, ConfigurationPageNeedsAChoiceAndKeepsItOnBack) {
    EXPECT_FALSE(m_wizard->button(QWizard::BackButton)->isEnabled());
    EXPECT_TRUE(Offered(QWizard::NextButton));
    EXPECT_EQ(Configurations().count(), 3);
    Click(QWizard::NextButton);
    EXPECT_EQ(m_wizard->currentId(), CWizard::kConfigurationPage);

    // Marden is stored as 2, its place in the list, not its alphabetical place.
    GoToNodes(2);
    EXPECT_EQ(Configurations().item(2)->text().toStdString(), "Veltra Dornhelm Cluster Marden");
    EXPECT_EQ(m_selection.configuration, 2);
    EXPECT_TRUE(Offered(QWizard::BackButton));
    EXPECT_FALSE(Offered(QWizard::FinishButton));

    Click(QWizard::BackButton);
    EXPECT_EQ(m_wizard->currentId(), CWizard::kConfigurationPage);
    ASSERT_EQ(Configurations().selectedItems().size(), 1);
    EXPECT_EQ(Configurations().row(Configurations().selectedItems().front()), 2);
    EXPECT_TRUE(Offered(QWizard::NextButton));
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

// F1 shows the help file's pop-up text of the focused control's context beside it.
TEST_F(Wizard, F1ShowsThePopUpOfTheFocusedControl) {
    struct Case {
        int page;
        int controlId;
        DWORD contextId;
    };
    for (const Case& c : {Case{CWizard::kConfigurationPage, CSelectTest::kControlList, 0x808303E8},
                          Case{CWizard::kNodePage, CFindNode::kControlSelectedList, 0x808203F0}}) {
        if (c.page == CWizard::kNodePage) {
            GoToNodes();
        }
        QWidget* control = nullptr;
        for (QWidget* child : m_wizard->page(c.page)->findChildren<QWidget*>()) {
            if (console::window::ControlIdOf(child) == c.controlId) {
                control = child;
                break;
            }
        }
        ASSERT_NE(control, nullptr);
        Focus(control);
        QTest::keyClick(control, Qt::Key_F1);
        const QString text = console::window::PopupHelpText(c.contextId);
        EXPECT_FALSE(text.isEmpty());
        EXPECT_EQ(ShownPopUps(), 1) << c.controlId;
        QWhatsThis::hideText();
    }
}

TEST_F(Wizard, EscapeLeavesItOpenAndCancelEndsIt) {
    PressEscape();
    EXPECT_TRUE(m_wizard->isVisible());
    GoToNodes();
    Focus(Nodes().ComputerNameBox());
    PressEscape();
    EXPECT_TRUE(m_wizard->isVisible());
    EXPECT_EQ(m_wizard->currentId(), CWizard::kNodePage);
    Click(QWizard::CancelButton);
    EXPECT_FALSE(m_wizard->isVisible());
    EXPECT_EQ(m_wizard->result(), QDialog::Rejected);
}

struct TypedCase {
    const char* title;
    const char* name;
    const char* account;          // null: the workstation's own, Administrator
    UINT message;                 // 0: the name is taken
    const char* listed = nullptr; // the name the list then shows, when not the typed one
};

class TypedName : public Wizard, public testing::WithParamInterface<TypedCase> {};

TEST_P(TypedName, IsTakenOnlyFromAnAdministrator) {
    const TypedCase& c = GetParam();
    labtest::ScopedVariable account(env::kAccountVariable,
                                    c.account ? std::optional<std::string>(c.account) : std::nullopt);
    GoToNodes();
    Type(QString::fromUtf8(c.name));
    if (c.message == 0) {
        EXPECT_TRUE(m_boxes.Boxes().empty());
        EXPECT_EQ(Nodes().SelectedComputers(), QStringList{QString::fromUtf8(c.listed ? c.listed : c.name)});
        EXPECT_TRUE(Nodes().ComputerNameBox()->text().isEmpty());
        EXPECT_TRUE(Nodes().RemoveButton()->isEnabled());
        EXPECT_TRUE(Offered(QWizard::FinishButton));
    } else {
        ExpectBoxes(m_boxes.Take(), {{QString::fromUtf8(c.name), Text(c.message)}});
        EXPECT_TRUE(Nodes().SelectedComputers().isEmpty());
        EXPECT_EQ(Nodes().SelectedList()->topLevelItemCount(), 0);
        EXPECT_FALSE(Offered(QWizard::FinishButton));
    }
}

const TypedCase kTypedCases[] = {
    {"RunningAdministeredComputer", "node1", nullptr, 0},
    // The name alone goes on: the deployment's paths are built from it.
    {"UncFormWithBlanks", " \\\\node1 ", nullptr, 0, "node1"},
    {"UnknownComputer", "NOSUCH", nullptr, console_strings::kNoSuchComputer},
    {"ComputerThatIsDown", "NODE2", nullptr, console_strings::kNoSuchComputer},
    {"AccountThatAdministersNothing", "NODE1", "Operator", console_strings::kAccessDenied},
};

INSTANTIATE_TEST_SUITE_P(Cases, TypedName, testing::ValuesIn(kTypedCases),
                         [](const testing::TestParamInfo<TypedCase>& param) {
                             return std::string(param.param.title);
                         });

TEST_F(Wizard, TakesTwoComputersAtMostAndIgnoresCaseForDuplicates) {
    GoToNodes();
    Type("NODE1");
    Type("node1");     // the same computer
    Type("\\\\Node1"); // and its UNC form
    Pick("Node1");
    EXPECT_TRUE(m_boxes.Boxes().empty());
    Pick("Node2");
    EXPECT_EQ(Nodes().SelectedComputers(), (QStringList{"NODE1", "Node2"}));

    Pick("Adminws");
    ExpectBoxes(m_boxes.Take(), {{"Adminws", Text(console_strings::kTooManyNodes)}});
    Type("Node1"); // a duplicate is skipped before the limit is looked at
    EXPECT_TRUE(m_boxes.Boxes().empty());

    // Back and Next keep the list, and its limit.
    Click(QWizard::BackButton);
    Click(QWizard::NextButton);
    EXPECT_EQ(Nodes().SelectedComputers(), (QStringList{"NODE1", "Node2"}));
    Pick("Tarndom");
    ExpectBoxes(m_boxes.Take(), {{"Tarndom", Text(console_strings::kTooManyNodes)}});

    // One removal, by button, makes room for another; a domain is taken like a server.
    SelectInList("Node2");
    Nodes().RemoveButton()->click();
    Pick("Tarndom");
    EXPECT_EQ(Nodes().SelectedComputers(), (QStringList{"NODE1", "Tarndom"}));
    EXPECT_TRUE(m_boxes.Boxes().empty());

    // A double-click removes too.
    SelectInList("Tarndom");
    QTreeWidgetItem* item = Nodes().SelectedList()->currentItem();
    emit Nodes().SelectedList()->itemDoubleClicked(item, 0);
    EXPECT_EQ(Nodes().SelectedComputers(), QStringList{"NODE1"});
}

// The list's "Cluster" item is no computer: a server of that name is added like any other.
TEST_F(Wizard, AServerNamedClusterIsAComputerLikeAnyOther) {
    labtest::TempLab withCluster;
    withCluster.WriteStandard(m_ports);
    std::ofstream(withCluster.Folder() / "network.toml", std::ios::app)
        << "\n[[computer]]\nname = \"CLUSTER\"\ndomain = \"TARNDOM\"\nport = 1\n";
    labtest::ScopedVariable lab(env::kLabVariable, withCluster.Folder().string());
    GoToNodes();
    Pick("Node1"); // the "Cluster" item comes with the first computer
    Pick("Cluster");
    EXPECT_TRUE(m_boxes.Boxes().empty());
    EXPECT_EQ(Nodes().SelectedComputers(), (QStringList{"Node1", "Cluster"}));
    ASSERT_EQ(Nodes().SelectedList()->topLevelItemCount(), 1);
    EXPECT_EQ(Nodes().SelectedList()->topLevelItem(0)->childCount(), 2);
}

TEST_F(Wizard, RemovingTheClusterEmptiesTheListAndFinishThenRefuses) {
    m_selection.nodeCount = 2; // left from an earlier choice
    GoToNodes();
    Type("NODE1");
    Pick("Node2");
    SelectInList("Cluster");
    Nodes().RemoveButton()->click();
    EXPECT_EQ(Nodes().SelectedList()->topLevelItemCount(), 0);
    EXPECT_FALSE(Nodes().RemoveButton()->isEnabled());
    EXPECT_EQ(m_selection.nodeCount, 0);

    // Removing leaves the wizard's buttons as they were: Finish is offered and refuses.
    ASSERT_TRUE(Offered(QWizard::FinishButton));
    Click(QWizard::FinishButton);
    ExpectBoxes(m_boxes.Take(), {{"MDIEXAMPLE", Text(console_strings::kNoNodesSelected)}});
    EXPECT_TRUE(m_wizard->isVisible());
    EXPECT_EQ(m_wizard->currentId(), CWizard::kNodePage);
}

TEST_F(Wizard, FinishWritesTheNamesInUpperCase) {
    GoToNodes(1);
    Type("node1");
    Pick("Node2");
    Click(QWizard::FinishButton);
    EXPECT_TRUE(m_boxes.Boxes().empty());
    EXPECT_EQ(m_wizard->result(), QDialog::Accepted);
    EXPECT_EQ(m_selection.configuration, 1);
    EXPECT_EQ(m_selection.nodeCount, 2);
    EXPECT_EQ(m_selection.computers[0], u"NODE1");
    EXPECT_EQ(m_selection.computers[1], u"NODE2");
}

// The modal wizard of a new document, driven from the event loop it runs.
class NewDocument : public labtest::WorkstationLab {
protected:
    NewDocument() { qttest::EnsureQtApplication(); }

    // Runs the wizard and, once it is up, `drive` on it.
    static std::optional<console::run::TestSelection> Run(std::function<void(CWizard&)> drive) {
        QTimer::singleShot(0, [drive] {
            auto* wizard = dynamic_cast<CWizard*>(QApplication::activeModalWidget());
            ASSERT_NE(wizard, nullptr);
            EXPECT_TRUE(QTest::qWaitForWindowActive(wizard));
            drive(*wizard);
            if (wizard->isVisible()) {
                wizard->reject(); // a failed drive must not leave the test waiting
            }
        });
        return console::window::RunNewDocumentWizard(nullptr);
    }
};

TEST_F(NewDocument, GivesTheSelectionOnFinishAndNothingOnCancel) {
    const auto chosen = Run([](CWizard& wizard) {
        wizard.ConfigurationPage()->ConfigurationList()->setCurrentRow(0);
        wizard.button(QWizard::NextButton)->click();
        Focus(wizard.NodePage()->ComputerNameBox());
        wizard.NodePage()->ComputerNameBox()->setText("node1");
        wizard.NodePage()->AddButton()->click();
        wizard.button(QWizard::FinishButton)->click();
    });
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->nodeCount, 1);
    EXPECT_EQ(chosen->configuration, 0);
    EXPECT_EQ(chosen->computers[0], u"NODE1");

    EXPECT_FALSE(Run([](CWizard& wizard) { wizard.button(QWizard::CancelButton)->click(); }).has_value());
}

} // namespace
