/*
 * Splits the template string at line feeds into positional fields and keeps four of them. From
 * these it builds the dialog filter and the titles of new documents.
 */
#include "console/framework/DocumentTemplate.h"

#include <QStringList>

namespace console::framework {
namespace {

enum TemplateField {
    kWindowTitle,
    kDocumentName,
    kFileNewName,
    kFilterName,
    kFilterExtension,
    kFileTypeId,
    kFileTypeName
};

// A template with fewer fields than the position asked for yields an empty string instead of
// reading past the list.
QString Field(const QStringList& fields, TemplateField field) {
    return field < fields.size() ? fields[field] : QString();
}

} // namespace

DocumentTemplate::DocumentTemplate(const QString& templateString) {
    const QStringList fields = templateString.split(QLatin1Char('\n'));
    m_documentName = Field(fields, kDocumentName);
    m_filterName = Field(fields, kFilterName);
    m_filterExtension = Field(fields, kFilterExtension);
    m_fileTypeName = Field(fields, kFileTypeName);
}

QString DocumentTemplate::FileDialogFilter() const {
    // "*" rather than "*.*": a saved report needs no dot in its name to be listed.
    const QString allFiles = QStringLiteral("All Files (*)");
    if (m_filterName.isEmpty() || m_filterExtension.isEmpty()) {
        return allFiles;
    }
    return m_filterName + QStringLiteral(";;") + allFiles;
}

QString DocumentTemplate::NextUntitledTitle() const {
    // With document name "Cluster Test " and two documents made, this gives "Cluster Test 3"; the
    // count grows only through NewDocumentMade.
    return m_documentName + QString::number(m_untitledCount + 1);
}

} // namespace console::framework
