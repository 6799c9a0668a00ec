#pragma once
// A report's window inside the main frame: the tree view of one document. Several child frames
// may show the same document (Window > New Window); the document lives as long as one of them.
#include "console/window/shell/ReportDocument.h"
#include "console/window/view/CMDIEXAMPLEView.h"

#include <QMdiSubWindow>

#include <memory>

namespace console::window {

class CChildFrame : public QMdiSubWindow {
public:
    CChildFrame(std::shared_ptr<ReportDocument> document, QWidget* parent = nullptr);

    const std::shared_ptr<ReportDocument>& Document() const { return m_document; }
    CMDIEXAMPLEView* View() const { return m_view; }
    // Takes the document's title again (after it was saved under a new name).
    void UpdateTitle();

private:
    std::shared_ptr<ReportDocument> m_document;
    CMDIEXAMPLEView* m_view;
};

} // namespace console::window
