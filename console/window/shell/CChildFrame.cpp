/*
 * Wraps one shared report in an MDI sub-window that deletes itself when closed. The view is filled
 * once from the document's content at construction, and the title comes from the document.
 */
#include "console/window/shell/CChildFrame.h"

#include "console/window/pictures/ConsolePictures.h"
#include "console/window/pictures/ResourceIds.h"

namespace console::window {

CChildFrame::CChildFrame(std::shared_ptr<ReportDocument> document, QWidget* parent)
    : QMdiSubWindow(parent), m_document(std::move(document)), m_view(new CMDIEXAMPLEView(this)) {
    // Deleting the frame on close also releases its share of the document.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(ConsoleIcon(kIconDocument));
    setWidget(m_view);
    m_view->OnUpdate(m_document->content);
    UpdateTitle();
    resize(640, 420);
}

void CChildFrame::UpdateTitle() {
    setWindowTitle(m_document->Title());
}

} // namespace console::window
