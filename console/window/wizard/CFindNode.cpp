/*
 * Implements the node page. The user types a computer name or picks a network resource, and the
 * page keeps one "Cluster" top-level item with the chosen computers under it. Each item's kind is
 * stored in its Qt::UserRole data. The control that last had the focus (m_inputSource) decides
 * where Add takes its name from. A cached flag, m_finishEnabled, drives isComplete through
 * completeChanged. Only validatePage writes the names and count into the shared selection; Remove
 * may only reset the count.
 */
#include "console/window/wizard/CFindNode.h"

#include "console/deploy/AgentDeployment.h"
#include "console/run/ComputerName.h"
#include "console/text/ConsoleText.h"
#include "console/window/browse/CNetworkBrowseCtrl.h"
#include "console/window/common/MessageBox.h"
#include "console/window/common/ProgressNotice.h"
#include "console/window/pictures/CLogo.h"
#include "console/window/pictures/ConsolePictures.h"
#include "console/window/pictures/ResourceIds.h"
#include "console/window/wizard/PageControls.h"
#include "platform/text/AsciiCase.h"
#include "resources/console/StringIds.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <vector>

namespace console::window {
namespace {

// What an item of the selected list is (its data).
constexpr int kItemCluster = 1;
// Items carry kind 1 (the cluster) or kind 2 (a computer). Searches match the kind as well as the
// text, so a computer named "Cluster" is not mistaken for the group.
constexpr int kItemComputer = 2;

const QString kClusterItem = QStringLiteral("Cluster");

QString Text(UINT id) {
    return QString::fromStdU16String(ConsoleText(id));
}

// An item with no data stored gives an invalid QVariant, which reads as 0 and matches neither
// kind.
int KindOf(const QTreeWidgetItem* item) {
    return item->data(0, Qt::UserRole).toInt();
}

// Compares without regard to case, so "node1" and "NODE1" count as the same computer.
bool SameName(const QString& a, const QString& b) {
    return platform::EqualsIgnoreCase(a.toStdU16String(), b.toStdU16String());
}

QLabel* StaticText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

CFindNode::CFindNode(run::TestSelection& selection, QWidget* parent)
    : QWizardPage(parent), m_selection(selection),
      m_description(StaticText(Text(console_strings::kSelectNodesIntro), this)),
      m_computerName(new QLineEdit(this)), m_networkTree(new CNetworkBrowseCtrl(this)),
      m_selectedList(new QTreeWidget(this)), m_add(new QPushButton(QStringLiteral("&Add>>"), this)),
      m_remove(new QPushButton(QStringLiteral("<<&Remove"), this)), m_logo(new CLogo(this)) {
    setWindowTitle(QStringLiteral("Select Nodes")); // the page's caption; the wizard shows its own
    // Every geometry below is in dialog units taken from the page's font, so the layout grows with
    // a larger font.
    const widgets::DialogUnits units(font());
    setMinimumSize(WizardPageSize(units));

    auto* icon = new QLabel(this);
    icon->setPixmap(ConsoleIconPixmap(kIconNodes, 32));
    icon->setGeometry(QRect(units.Point(13, 13), QSize(32, 32)));
    PlaceControl(m_description, units, kControlDescription, {39, 14, 252, 15});
    m_description->setWordWrap(true);
    PlaceControl(StaticText(QStringLiteral("Computer Name"), this), units, kControlComputerLabel,
                 {11, 34, 89, 8});
    PlaceControl(m_computerName, units, kControlComputerName, {9, 42, 130, 12});
    PlaceControl(StaticText(QStringLiteral("Available Resources"), this), units, kControlAvailableLabel,
                 {12, 58, 113, 11});
    PlaceControl(m_networkTree, units, kControlNetworkTree, {9, 69, 137, 101});
    PlaceControl(m_selectedList, units, kControlSelectedList, {159, 69, 137, 94});
    PlaceControl(m_add, units, kControlAdd, {85, 175, 63, 15});
    PlaceControl(m_remove, units, kControlRemove, {158, 175, 64, 15});
    PlaceControl(StaticText(QStringLiteral("Selected Resources"), this), units, kControlSelectedLabel,
                 {167, 57, 113, 11});
    PlaceControl(m_logo, units, kControlLogo, {236, 177, 68, 10});

    // The browse tree expands no deeper than servers.
    m_networkTree->SetExpandLimit(RESOURCEDISPLAYTYPE_SERVER);
    m_networkTree->FillRoot(false);
    m_remove->setEnabled(false);
    m_logo->Attach(kBitmapLogo);
    m_icons.Build(false);
    m_selectedList->setHeaderHidden(true);
    m_selectedList->setIconSize(QSize(m_icons.IconSize(), m_icons.IconSize()));
    // A double click on the selected list removes the item (see the connection below), so it must
    // not also toggle expansion.
    m_selectedList->setExpandsOnDoubleClick(false);

    // These filters only watch for focus so that Add knows its source; they pass every event on.
    m_computerName->installEventFilter(this);
    m_networkTree->installEventFilter(this);
    connect(m_add, &QPushButton::clicked, this, &CFindNode::Add);
    connect(m_remove, &QPushButton::clicked, this, &CFindNode::Remove);
    connect(m_selectedList, &QTreeWidget::itemDoubleClicked, this, &CFindNode::Remove);
}

QStringList CFindNode::SelectedComputers() const {
    QStringList names;
    // The iterator visits every item of the list, the cluster included. Only kind-2 items are
    // collected, in display order.
    for (QTreeWidgetItemIterator it(m_selectedList); *it != nullptr; ++it) {
        if (KindOf(*it) == kItemComputer) {
            names.push_back((*it)->text(0));
        }
    }
    return names;
}

// Runs on each entry to the page, so the Finish state is recomputed from the list as it stands.
void CFindNode::initializePage() {
    // Back is always offered here; Finish once the list holds anything.
    SetFinishEnabled(m_selectedList->topLevelItemCount() > 0);
}

// QWizard reads this flag again whenever SetFinishEnabled emits completeChanged.
bool CFindNode::isComplete() const {
    return m_finishEnabled;
}

// Runs on Finish. With "node1" and "Node2" listed, computers[0] becomes "NODE1", computers[1]
// becomes "NODE2", and nodeCount becomes 2.
bool CFindNode::validatePage() {
    const QStringList computers = SelectedComputers();
    if (computers.isEmpty()) {
        ShowExclamationBox(this, Text(console_strings::kApplicationName),
                           Text(console_strings::kNoNodesSelected));
        return false;
    }
    LONG count = 0;
    for (const QString& name : computers) {
        // Stops at kMaximumComputers so the fixed computers array is never written past its end.
        if (count == kMaximumComputers) {
            break;
        }
        m_selection.computers[static_cast<std::size_t>(count)] =
            platform::ToUpper<char16_t>(name.toStdU16String());
        ++count;
    }
    m_selection.nodeCount = count;
    return true;
}

// A FocusIn on either input control records it as the source; the focus of other widgets leaves
// the source unchanged.
bool CFindNode::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_computerName) {
            m_inputSource = InputSource::ComputerName;
        } else if (watched == m_networkTree) {
            m_inputSource = InputSource::NetworkTree;
        }
    }
    return QWizardPage::eventFilter(watched, event);
}

// F1 shows the pop-up help of the focused control; every other key goes to QWizardPage.
void CFindNode::keyPressEvent(QKeyEvent* event) {
    if (!HandleHelpKey(event, kHelpIds)) {
        QWizardPage::keyPressEvent(event);
    }
}

void CFindNode::Add() {
    // Before either control has had the focus, Add uses the network tree, which is the initial
    // source.
    if (m_inputSource == InputSource::ComputerName) {
        AddTypedName();
    } else {
        AddPickedResource();
    }
}

void CFindNode::AddTypedName() {
    const QString name =
        QString::fromStdU16String(run::BareComputerName(m_computerName->text().toStdU16String()));
    if (name.isEmpty()) {
        return;
    }
    DWORD access = 0;
    {
        const ProgressNoticeScope notice(console_strings::kCheckingAdminTitle,
                                         console_strings::kCheckingAdminMessage);
        access = deploy::CheckAdminAccess(name.toStdU16String().c_str());
    }
    // Both refusals are captioned with the name that was typed. The name stays in the box so it
    // can be corrected.
    if (access == deploy::kAdminAccessUnreachable) {
        ShowExclamationBox(this, name, Text(console_strings::kNoSuchComputer));
        return;
    }
    if (access == deploy::kAdminAccessDenied) {
        ShowExclamationBox(this, name, Text(console_strings::kAccessDenied));
        return;
    }
    // The box is cleared only when the computer was added; a duplicate or a refused third name
    // stays in it.
    if (AddComputer(name)) {
        m_computerName->clear();
        m_computerName->setFocus();
    }
}

void CFindNode::AddPickedResource() {
    const NetResourceEntry* resource = m_networkTree->GetSelectedResource();
    // Only a domain or server entry is taken. Any other selection, or no selection, is ignored
    // without a message.
    if (resource == nullptr || (resource->displayType != RESOURCEDISPLAYTYPE_DOMAIN &&
                                resource->displayType != RESOURCEDISPLAYTYPE_SERVER)) {
        return;
    }
    // The name is the current tree item's visible text.
    static_cast<void>(AddComputer(m_networkTree->currentItem()->text(0))); // a refusal has been told
}

bool CFindNode::AddComputer(const QString& name) {
    // The duplicate test comes before the limit, so re-adding a listed name when two are already
    // selected says nothing.
    if (FindEntry(name, kItemComputer) != nullptr) {
        return false;
    }
    // ComputerCount rebuilds the whole name list on each call.
    if (ComputerCount() >= kMaximumComputers) {
        ShowExclamationBox(this, name, Text(console_strings::kTooManyNodes));
        return false;
    }
    // The cluster item is created with the first computer, and every later computer joins that
    // same item.
    QTreeWidgetItem* cluster = FindOrCreateCluster();
    auto* computer = new QTreeWidgetItem(cluster, {name});
    computer->setIcon(0, m_icons.Icon(kShellIconServer));
    computer->setData(0, Qt::UserRole, kItemComputer);
    cluster->setExpanded(true);
    m_remove->setEnabled(true);
    SetFinishEnabled(true);
    return true;
}

// Deletes whichever item is current, a single computer or the whole cluster. The Finish state is
// not changed here.
void CFindNode::Remove() {
    QTreeWidgetItem* item = m_selectedList->currentItem();
    if (item == nullptr) {
        return;
    }
    delete item; // the "Cluster" item takes its computers with it
    // Removing one of two computers leaves a count of 1, so Remove stays enabled. nodeCount is
    // reset only once the list is fully empty.
    if (ComputerCount() == 0) {
        m_remove->setEnabled(false);
        if (m_selectedList->topLevelItemCount() == 0) {
            m_selection.nodeCount = 0;
        }
    }
}

// Uses an explicit stack. Children are pushed in reverse so they come off in list order, giving a
// depth-first pre-order walk.
QTreeWidgetItem* CFindNode::FindEntry(const QString& text, int kind) const {
    // Only the first top-level item is searched, because the cluster is the single top-level item
    // this page creates.
    QTreeWidgetItem* top = m_selectedList->topLevelItem(0);
    if (top == nullptr) {
        return nullptr;
    }
    // The top-level item and, depth first, everything under it.
    std::vector<QTreeWidgetItem*> pending{top};
    while (!pending.empty()) {
        QTreeWidgetItem* item = pending.back();
        pending.pop_back();
        if (KindOf(item) == kind && SameName(item->text(0), text)) {
            return item;
        }
        for (int i = item->childCount() - 1; i >= 0; --i) {
            pending.push_back(item->child(i));
        }
    }
    return nullptr;
}

QTreeWidgetItem* CFindNode::FindOrCreateCluster() {
    if (QTreeWidgetItem* cluster = FindEntry(kClusterItem, kItemCluster); cluster != nullptr) {
        return cluster;
    }
    auto* cluster = new QTreeWidgetItem(m_selectedList, {kClusterItem});
    cluster->setIcon(0, m_icons.Icon(kShellIconDomain));
    cluster->setData(0, Qt::UserRole, kItemCluster);
    return cluster;
}

int CFindNode::ComputerCount() const {
    return static_cast<int>(SelectedComputers().size());
}

void CFindNode::SetFinishEnabled(bool enabled) {
    // Emits only on a real change, so repeated adds do not make the wizard re-query the page.
    if (m_finishEnabled != enabled) {
        m_finishEnabled = enabled;
        emit completeChanged();
    }
}

} // namespace console::window
