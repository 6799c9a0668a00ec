#pragma once
// The document file: the configuration, the fourteen line counts and the node count as 4-byte
// little-endian integers, then the lines and the two NetStatus words as archive strings, with
// nothing before or between them. The counts and the string blocks come in different orders.
#include "console/store/CMDIEXAMPLEDoc.h"
#include "platform/win32/WinTypes.h"

#include <span>
#include <string>
#include <vector>

namespace console::store {

std::vector<BYTE> SerializeDocument(const CMDIEXAMPLEDoc& document);

// Reads a whole document from `bytes` into `document`. On failure returns false, sets `message`
// to what was wrong and leaves `document` exactly as it was: the file is read into a document
// of its own, and a count is trusted only once the bytes it needs are known to be there.
bool DeserializeDocument(std::span<const BYTE> bytes, CMDIEXAMPLEDoc& document, std::string& message);

} // namespace console::store
