#include "console/window/view/CMDIEXAMPLEView.h"

#include "console/window/view/ReportIconList.h"

#include <QHeaderView>

#include <vector>

namespace console::window {

CMDIEXAMPLEView::CMDIEXAMPLEView(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setDragEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(16, 16));
    setUniformRowHeights(true);
    // Long report lines keep their full text; the view scrolls sideways instead of eliding them.
    setTextElideMode(Qt::ElideNone);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
}

void CMDIEXAMPLEView::OnUpdate(const store::CMDIEXAMPLEDoc& document) {
    m_report = report::BuildReportTree(document);
    clear();
    const std::vector<report::ReportItem>& items = m_report.Items();
    std::vector<QTreeWidgetItem*> widgets(items.size(), nullptr);
    for (std::size_t index = 0; index < items.size(); ++index) {
        const report::ReportItem& item = items[index];
        auto* widget = new QTreeWidgetItem(QStringList(QString::fromStdU16String(item.text)));
        widget->setIcon(0, ReportImageIcon(item.image));
        if (item.parent == report::ReportTree::kTopLevel) {
            addTopLevelItem(widget);
        } else {
            widgets[static_cast<std::size_t>(item.parent)]->addChild(widget);
        }
        widgets[index] = widget;
    }
    // Expanded only once every item is in place: an item expands when it has children.
    for (std::size_t index = 0; index < items.size(); ++index) {
        widgets[index]->setExpanded(items[index].expanded);
    }
}

} // namespace console::window
