#pragma once
// The recent-file list of the File menu: the last documents opened or saved, newest first, kept
// in the per-user settings ("Recent File List", "File1" ...) so that the next start lists them too.
#include <QSettings>
#include <QStringList>

namespace console::framework {

class RecentFileList {
public:
    RecentFileList(QSettings& settings, int capacity);

    // Puts `path` first (once), drops the oldest beyond the capacity, and saves the list.
    void Add(const QString& path);
    void Remove(const QString& path);
    const QStringList& Files() const { return m_files; }

private:
    void Save();

    QSettings& m_settings;
    int m_capacity;
    QStringList m_files;
};

} // namespace console::framework
