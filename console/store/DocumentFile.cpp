/*
 * Moves a document between a file and SerializeDocument or DeserializeDocument, turning stream and
 * filesystem errors into messages that begin with the path. Opening checks the size first, reads
 * the whole file into memory and passes it to DeserializeDocument, which changes the document only
 * when every byte parses.
 */
#include "console/store/DocumentFile.h"

#include "console/store/DocumentSerialization.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

namespace console::store {

bool SaveDocumentFile(const std::filesystem::path& path, const CMDIEXAMPLEDoc& document,
                      std::string& message) {
    const std::vector<BYTE> bytes = SerializeDocument(document);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        message = path.string() + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes, so a write error that only appears on flush is still caught by the check
    // below.
    file.close();
    if (!file) {
        message = path.string() + ": writing failed: " + std::strerror(errno);
        return false;
    }
    return true;
}

bool OpenDocumentFile(const std::filesystem::path& path, CMDIEXAMPLEDoc& document, std::string& message) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) {
        message = path.string() + ": cannot be read: " + error.message();
        return false;
    }
    // The limit is checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > kMaxDocumentFileBytes) {
        message =
            path.string() + ": is not a report (" + std::to_string(size) + " bytes, more than any report)";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    std::vector<BYTE> bytes(static_cast<std::size_t>(size));
    if (!file ||
        !file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        message = path.string() + ": cannot be read: " + std::strerror(errno);
        return false;
    }
    std::string why;
    // `why` holds the reader's message, such as the byte at which the file ended early.
    if (!DeserializeDocument(bytes, document, why)) {
        message = path.string() + ": is not a valid report: " + why;
        return false;
    }
    return true;
}

} // namespace console::store
