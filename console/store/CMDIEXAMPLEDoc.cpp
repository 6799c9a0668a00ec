/*
 * Maps node numbers 1 and 2 to indexes 0 and 1 of the document's arrays; at() throws
 * std::out_of_range for any other node, 0 included, since 0 - 1 wraps to a huge index.
 */
#include "console/store/CMDIEXAMPLEDoc.h"

namespace console::store {

ReportLines& CMDIEXAMPLEDoc::Lines(int node, ReportCategory category) {
    return m_nodes.at(static_cast<std::size_t>(node - 1)).at(static_cast<std::size_t>(category));
}

const ReportLines& CMDIEXAMPLEDoc::Lines(int node, ReportCategory category) const {
    return m_nodes.at(static_cast<std::size_t>(node - 1)).at(static_cast<std::size_t>(category));
}

std::u16string& CMDIEXAMPLEDoc::NetStatus(int node) {
    return m_netStatus.at(static_cast<std::size_t>(node - 1));
}

const std::u16string& CMDIEXAMPLEDoc::NetStatus(int node) const {
    return m_netStatus.at(static_cast<std::size_t>(node - 1));
}

} // namespace console::store
