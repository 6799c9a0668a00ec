/*
 * Implements the framework document's load and store hooks. Each converts the path to UTF-16 for
 * std::filesystem, calls the store's document file function, and carries its message back as the
 * error text.
 */
#include "console/window/shell/ReportDocument.h"

#include "console/store/DocumentFile.h"

#include <filesystem>

namespace console::window {

bool ReportDocument::Load(const QString& path, QString& error) {
    std::string message;
    if (!store::OpenDocumentFile(std::filesystem::path(path.toStdU16String()), content, message)) {
        error = QString::fromStdString(message);
        return false;
    }
    return true;
}

bool ReportDocument::Store(const QString& path, QString& error) const {
    std::string message;
    if (!store::SaveDocumentFile(std::filesystem::path(path.toStdU16String()), content, message)) {
        error = QString::fromStdString(message);
        return false;
    }
    return true;
}

} // namespace console::window
