/*
 * Shows the network as a tree whose levels are filled only when opened. FillRoot adds the root and
 * the top level. Expanding an item swaps its blank placeholder for a fresh NetResourceList
 * enumeration, and collapsing puts the placeholder back. Each item keeps a copy of its resource,
 * which GetItemResource returns, or null for the root and placeholders.
 */
#include "console/window/browse/CNetworkBrowseCtrl.h"

#include "console/window/common/ProgressNotice.h"
#include "resources/console/StringIds.h"

#include <optional>

namespace console::window {
namespace {

const QString kEntireNetwork = QStringLiteral("Entire Network");
const QString kNoResourcesFound = QStringLiteral("No resources found.");

// A tree item and the resource it stands for (none for the root and the placeholders).
class NetResourceItem : public QTreeWidgetItem {
public:
    // The distinct item type lets GetItemResource tell these items from any other tree item before
    // casting.
    static constexpr int kType = QTreeWidgetItem::UserType + 1;

    explicit NetResourceItem(std::optional<NetResourceEntry> entry)
        : QTreeWidgetItem(kType), m_entry(std::move(entry)) {}

    NetResourceEntry* Entry() { return m_entry ? &*m_entry : nullptr; }

private:
    std::optional<NetResourceEntry> m_entry;
};

int ImageOf(DWORD displayType) {
    switch (displayType) {
    case RESOURCEDISPLAYTYPE_DOMAIN:
        return kShellIconDomain;
    case RESOURCEDISPLAYTYPE_SERVER:
        return kShellIconServer;
    case RESOURCEDISPLAYTYPE_SHARE:
        return kShellIconShare;
    default:
        return kShellIconGeneric;
    }
}

// The kind of child an opened item lists: a domain lists only servers and a server only shares,
// while a provider or any other container falls to Domains.
NetResourceMode ModeUnder(DWORD displayType) {
    switch (displayType) {
    case RESOURCEDISPLAYTYPE_DOMAIN:
        return NetResourceMode::Servers;
    case RESOURCEDISPLAYTYPE_SERVER:
        return NetResourceMode::Shares;
    default:
        return NetResourceMode::Domains;
    }
}

// Only ASCII letters change case; accented and other characters are left as they are.
char16_t LowerAscii(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

char16_t UpperAscii(char16_t c) {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

} // namespace

CNetworkBrowseCtrl::CNetworkBrowseCtrl(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::itemExpanded, this, &CNetworkBrowseCtrl::Opened);
    connect(this, &QTreeWidget::itemCollapsed, this, &CNetworkBrowseCtrl::Closed);
}

NetResourceEntry* CNetworkBrowseCtrl::GetSelectedResource() const {
    return GetItemResource(currentItem());
}

NetResourceEntry* CNetworkBrowseCtrl::GetItemResource(QTreeWidgetItem* item) const {
    // The type check keeps the static_cast below from being applied to an item of another class.
    if (item == nullptr || item->type() != NetResourceItem::kType) {
        return nullptr;
    }
    return static_cast<NetResourceItem*>(item)->Entry();
}

void CNetworkBrowseCtrl::FillRoot(bool largeIcons) {
    // The icons are built once, on the first fill; a later call keeps their size whatever
    // largeIcons says.
    if (m_icons.Count() == 0) {
        m_icons.Build(largeIcons);
        setIconSize(QSize(m_icons.IconSize(), m_icons.IconSize()));
    }
    auto* root = new NetResourceItem(std::nullopt);
    root->setText(0, kEntireNetwork);
    root->setIcon(0, m_icons.Icon(kShellIconEntireNetwork));
    addTopLevelItem(root);
    const NetResourceList list(nullptr, NetResourceMode::Any);
    // When the top of the network cannot be enumerated, the root gets no children and so no expand
    // button.
    if (list.Completed()) {
        AddEntries(root, list);
    }
}

QString CNetworkBrowseCtrl::GetDisplayText(const NetResourceEntry& entry) {
    std::u16string text = entry.remoteName.value_or(u"");
    if (entry.displayType == RESOURCEDISPLAYTYPE_NETWORK) {
        return QString::fromStdU16String(text);
    }
    if (entry.displayType == RESOURCEDISPLAYTYPE_SERVER && text.starts_with(u"\\\\")) {
        text.erase(0, 2);
    }
    // The whole name is lower-cased before its first letter is raised, so a domain named WORKGROUP
    // shows as Workgroup.
    for (char16_t& c : text) {
        c = LowerAscii(c);
    }
    if (!text.empty()) {
        text[0] = UpperAscii(text[0]);
    }
    return QString::fromStdU16String(text);
}

void CNetworkBrowseCtrl::AddEntries(QTreeWidgetItem* parent, const NetResourceList& list) {
    for (const NetResourceEntry& entry : list.Entries()) {
        auto* item = new NetResourceItem(entry);
        item->setText(0, GetDisplayText(entry));
        item->setIcon(0, m_icons.Icon(ImageOf(entry.displayType)));
        parent->addChild(item);
        // The empty placeholder child is what makes the tree draw an expand button; Opened
        // replaces it with the real level.
        if (CanExpand(entry.displayType)) {
            AddPlaceholder(item, QString());
        }
    }
}

void CNetworkBrowseCtrl::AddPlaceholder(QTreeWidgetItem* parent, const QString& text) {
    auto* placeholder = new NetResourceItem(std::nullopt);
    placeholder->setText(0, text);
    parent->addChild(placeholder);
}

void CNetworkBrowseCtrl::Opened(QTreeWidgetItem* item) {
    NetResourceEntry* entry = GetItemResource(item);
    if (entry == nullptr) {
        return; // the root keeps the level it was filled with
    }
    // An item of the expand limit's type is collapsed again instead of being enumerated.
    if (!CanExpand(entry->displayType)) {
        collapseItem(item);
        return;
    }
    // takeChildren only detaches the placeholder or an old level, so qDeleteAll is needed to free
    // them before the fresh enumeration.
    qDeleteAll(item->takeChildren());
    {
        // The notice and wait cursor last only while the enumeration runs; the closing brace
        // removes them before the viewport is repainted.
        const ProgressNoticeScope notice(console_strings::kOpeningResourceTitle,
                                         console_strings::kOpeningResourceMessage);
        const NetResourceList list(entry, ModeUnder(entry->displayType));
        if (list.Completed()) {
            AddEntries(item, list);
        } else {
            // The message child keeps the item expandable, and collapsing it restores the
            // placeholder so that the next open tries again.
            AddPlaceholder(item, kNoResourcesFound);
        }
    }
    viewport()->update();
}

void CNetworkBrowseCtrl::Closed(QTreeWidgetItem* item) {
    const NetResourceEntry* entry = GetItemResource(item);
    if (entry == nullptr || !CanExpand(entry->displayType)) {
        return; // the root keeps its level; an item that cannot be opened gets no expand button
    }
    // Forget the level; the placeholder lets it be opened, and enumerated afresh, again.
    qDeleteAll(item->takeChildren());
    AddPlaceholder(item, QString());
    viewport()->update();
}

} // namespace console::window
