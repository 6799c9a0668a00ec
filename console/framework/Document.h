#pragma once
// A document of the framework: its title (a new document's "Cluster Test 1", an opened or saved
// one's file name), the file it belongs to, and reading and writing that file. The document
// type says how its content is read and written.
#include <QString>

namespace console::framework {

class Document {
public:
    virtual ~Document() = default;

    const QString& Title() const { return m_title; }
    void SetTitle(const QString& title) { m_title = title; }
    // The file the document was opened from or last saved to; empty for a new document.
    const QString& PathName() const { return m_pathName; }

    // Reads `path` into the document; false with `error` set (and the document unchanged) when
    // the file cannot be read. On success the document belongs to the file and is titled by it.
    bool Open(const QString& path, QString& error);
    // Writes the document to `path`; false with `error` set when it cannot be written. On
    // success the document belongs to that file.
    bool Save(const QString& path, QString& error);

protected:
    virtual bool Load(const QString& path, QString& error) = 0;
    virtual bool Store(const QString& path, QString& error) const = 0;

private:
    void BelongTo(const QString& path);

    QString m_title;
    QString m_pathName;
};

} // namespace console::framework
