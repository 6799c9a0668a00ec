#pragma once
// The network neighbourhood as a tree: "Entire Network", its providers, a provider's domains and
// a domain's servers. Each level is enumerated when its item is opened (under the wait cursor and
// a "please wait" notice) and discarded when it is closed, so that opening it again shows the
// network as it is then. Items of the expand limit's display type (servers on the node page)
// cannot be opened. Every item but the root and the placeholders owns a copy of its resource.
#include "console/window/browse/NetResourceEntry.h"
#include "console/window/browse/NetResourceList.h"
#include "console/window/browse/ShellIconList.h"

#include <QString>
#include <QTreeWidget>

namespace console::window {

class CNetworkBrowseCtrl : public QTreeWidget {
public:
    explicit CNetworkBrowseCtrl(QWidget* parent = nullptr);

    // The resource of the current item; null when there is none or it has no resource.
    NetResourceEntry* GetSelectedResource() const;
    NetResourceEntry* GetItemResource(QTreeWidgetItem* item) const;
    // Adds "Entire Network" and the first level under it.
    void FillRoot(bool largeIcons);
    void SetExpandLimit(DWORD displayType) { m_expandLimit = displayType; }
    // The name as the tree shows it: a provider's unchanged; others without a server's leading
    // backslashes, in lower case with a capital first letter (\\FILESRV1 shows as Filesrv1).
    static QString GetDisplayText(const NetResourceEntry& entry);
    bool CanExpand(DWORD displayType) const { return displayType != m_expandLimit; }

    const ShellIconList& Icons() const { return m_icons; }

private:
    void Opened(QTreeWidgetItem* item);
    void Closed(QTreeWidgetItem* item);
    void AddEntries(QTreeWidgetItem* parent, const NetResourceList& list);
    // A child without a resource: "" under an unopened item, "No resources found." after a
    // failed open.
    static void AddPlaceholder(QTreeWidgetItem* parent, const QString& text);

    ShellIconList m_icons;
    DWORD m_expandLimit = RESOURCEDISPLAYTYPE_SERVER;
};

} // namespace console::window
