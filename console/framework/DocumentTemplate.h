#pragma once
// The one document type's names, from its template string (resource 129: fields separated by
// line feeds: window title, document name, new-file name, filter name, filter extension, file
// type id, file type name), and the titles of new documents: the document name followed by a
// running number from 1, counted for the documents actually made.
#include <QString>

namespace console::framework {

class DocumentTemplate {
public:
    explicit DocumentTemplate(const QString& templateString);

    const QString& DocumentName() const { return m_documentName; }
    const QString& FileTypeName() const { return m_fileTypeName; }
    // The open and save dialogs' filter: the template's own filter, or every file when it has none.
    QString FileDialogFilter() const;
    // The extension a saved file gets when its name has none; empty: the name is kept as typed.
    const QString& DefaultExtension() const { return m_filterExtension; }

    // The title the next new document gets ("Cluster Test 1", ...); NewDocumentMade counts it.
    QString NextUntitledTitle() const;
    void NewDocumentMade() { ++m_untitledCount; }

private:
    QString m_documentName;
    QString m_filterName;
    QString m_filterExtension;
    QString m_fileTypeName;
    int m_untitledCount = 0;
};

} // namespace console::framework
