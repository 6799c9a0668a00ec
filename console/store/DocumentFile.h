#pragma once
// Saving a document to its file and opening a saved one. Both return false with a message that
// says what went wrong (the file's name included); an open that fails leaves the document as it
// was.
#include "console/store/CMDIEXAMPLEDoc.h"

#include <filesystem>
#include <string>

namespace console::store {

// A document file is at most this large; a larger one is refused before it is read.
inline constexpr std::uintmax_t kMaxDocumentFileBytes = 64u * 1024 * 1024;

bool SaveDocumentFile(const std::filesystem::path& path, const CMDIEXAMPLEDoc& document,
                      std::string& message);
bool OpenDocumentFile(const std::filesystem::path& path, CMDIEXAMPLEDoc& document, std::string& message);

} // namespace console::store
