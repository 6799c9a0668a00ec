#pragma once
// The view of a report: a tree of the document's report items (console/report/ReportTree.h)
// with their status icons, expanded as the report says. It is built once, when the view first
// shows its document, and keeps the model it shows so that printing walks the same tree.
#include "console/report/ReportTree.h"

#include <QTreeWidget>

namespace console::window {

class CMDIEXAMPLEView : public QTreeWidget {
public:
    explicit CMDIEXAMPLEView(QWidget* parent = nullptr);

    // Builds the tree of `document`.
    void OnUpdate(const store::CMDIEXAMPLEDoc& document);

    const report::ReportTree& Report() const { return m_report; }

private:
    report::ReportTree m_report;
};

} // namespace console::window
