/*
 * Maps node numbers 1 and 2 to indexes 0 and 1 of the staging arrays and returns null for any
 * other number instead of indexing out of range, so a caller can skip writing for an unknown node.
 */
#include "console/store/StagingArrays.h"

namespace console::store {
namespace {

bool IsNode(int node) {
    return node == 1 || node == 2;
}

} // namespace

ReportLines* StagingArrays::Lines(int node, StagingArray which) {
    return IsNode(node) ? &m_nodes[static_cast<std::size_t>(node - 1)][static_cast<std::size_t>(which)]
                        : nullptr;
}

const ReportLines* StagingArrays::Lines(int node, StagingArray which) const {
    return IsNode(node) ? &m_nodes[static_cast<std::size_t>(node - 1)][static_cast<std::size_t>(which)]
                        : nullptr;
}

std::u16string* StagingArrays::NetStatus(int node) {
    return IsNode(node) ? &m_netStatus[static_cast<std::size_t>(node - 1)] : nullptr;
}

} // namespace console::store
