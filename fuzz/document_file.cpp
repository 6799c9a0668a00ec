// The console's document file from any bytes: it is read, or refused with a message and the
// document left exactly as it was. What is read is written again and reads back equal.
#include "console/store/DocumentSerialization.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using console::store::CMDIEXAMPLEDoc;
    CMDIEXAMPLEDoc document;
    document.configuration = 7;
    document.NetStatus(1) = u"before";
    const CMDIEXAMPLEDoc before = document;
    std::string message;
    if (!console::store::DeserializeDocument(std::span<const BYTE>(data, size), document, message)) {
        fuzz::Require(!message.empty(), "a refusal without a message");
        fuzz::Require(document == before, "a refused file changed the document");
        return 0;
    }
    CMDIEXAMPLEDoc again;
    std::string againMessage;
    fuzz::Require(
        console::store::DeserializeDocument(console::store::SerializeDocument(document), again, againMessage),
        "a document read from a file does not read back once written");
    fuzz::Require(again == document, "a document written and read back differs");
    return 0;
}
