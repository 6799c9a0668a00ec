/*
 * Mirrors an ordered list of paths into the settings keys File1 to FileN of one section. It loads
 * them once on construction and rewrites every slot after each change.
 */
#include "console/framework/RecentFileList.h"

namespace console::framework {
namespace {

const QString kSection = QStringLiteral("Recent File List");

QString EntryKey(int index) {
    return kSection + QStringLiteral("/File%1").arg(index + 1);
}

} // namespace

RecentFileList::RecentFileList(QSettings& settings, int capacity)
    : m_settings(settings), m_capacity(capacity) {
    for (int index = 0; index < m_capacity; ++index) {
        const QString path = m_settings.value(EntryKey(index)).toString();
        // Empty slots and repeated paths are skipped, so gaps in the stored keys close up and each
        // path appears once.
        if (!path.isEmpty() && !m_files.contains(path)) {
            m_files.append(path);
        }
    }
}

void RecentFileList::Add(const QString& path) {
    // Removing first and then prepending moves an existing path to the front without duplicating
    // it.
    m_files.removeAll(path);
    m_files.prepend(path);
    while (m_files.size() > m_capacity) {
        m_files.removeLast();
    }
    Save();
}

void RecentFileList::Remove(const QString& path) {
    m_files.removeAll(path);
    Save();
}

void RecentFileList::Save() {
    for (int index = 0; index < m_capacity; ++index) {
        if (index < m_files.size()) {
            m_settings.setValue(EntryKey(index), m_files[index]);
        } else {
            // Slots past the list's end are removed, so a shorter list leaves no stale entries
            // behind for the next start.
            m_settings.remove(EntryKey(index));
        }
    }
}

} // namespace console::framework
