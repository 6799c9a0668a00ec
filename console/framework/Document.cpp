/*
 * Opening and saving both hand the work to the document type's Load or Store. Only on success do
 * they bind the document to the file's absolute path and take its file name as the title.
 */
#include "console/framework/Document.h"

#include <QFileInfo>

namespace console::framework {

bool Document::Open(const QString& path, QString& error) {
    if (!Load(path, error)) {
        return false;
    }
    BelongTo(path);
    return true;
}

bool Document::Save(const QString& path, QString& error) {
    if (!Store(path, error)) {
        return false;
    }
    BelongTo(path);
    return true;
}

void Document::BelongTo(const QString& path) {
    m_pathName = QFileInfo(path).absoluteFilePath();
    m_title = QFileInfo(path).fileName();
}

} // namespace console::framework
