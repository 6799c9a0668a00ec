#pragma once
// How ntlab talks to a running ntnode: is it up, and what does it hold (the status document
// of `ntlab status`). What a node tells here (its lab folder, process ids, share paths) is for
// the lab's own tools: a caller proves itself as the computer's SYSTEM (with the machine key
// under the lab's state folder, which only the lab's owner can read) or as an administrator of
// the computer; anyone else gets ERROR_ACCESS_DENIED.
#include "platform/lab/LabWire.h"
#include "platform/logon/LogonProof.h"

namespace platform::controlwire {

// 4db0f4de-bf03-4fa0-abaa-38494516a927 version 1.0
inline constexpr RPC_SYNTAX_IDENTIFIER kInterfaceId = {
    {0x4db0f4de, 0xbf03, 0x4fa0, {0xab, 0xaa, 0x38, 0x49, 0x45, 0x16, 0xa9, 0x27}}, {1, 0}};

enum Procedure : std::uint32_t {
    kPing = 0,   // ControlRequest -> PingReply
    kStatus = 1, // ControlRequest -> StatusDocumentReply
};
inline constexpr DWORD kProcedureCount = 2;

struct ControlRequest {
    logon::Proof proof;

    static void Fields(auto& self, auto& visit) { visit(self.proof); }
};

struct PingReply {
    std::uint32_t status = 0;
    std::u16string computer;
    std::u16string lab; // the lab folder, so that a computer of another lab on the port is told apart
    std::uint32_t processId = 0;

    static void Fields(auto& self, auto& visit) {
        visit(self.status);
        visit(self.computer);
        visit(self.lab);
        visit(self.processId);
    }
};

struct StatusDocumentReply {
    std::uint32_t status = 0;
    std::vector<std::uint8_t> document; // TOML text (UTF-8); ntlab status shows it, --json as JSON

    static void Fields(auto& self, auto& visit) {
        visit(self.status);
        visit(self.document);
    }
};

} // namespace platform::controlwire
