/*
 * Connects this process to a lab computer's ntnode over TCP, at the host and port the lab
 * directory gives, and fetches and answers that node's logon challenge. Open resolves a computer
 * name and hands the address to OpenAt. Call, FetchChallenge and Prove all use the binding that
 * OpenAt made. Reopening a connection, and destroying it, frees the previous binding.
 */
#include "platform/lab/NodeConnection.h"

#include "platform/logon/LabIdentity.h"
#include "platform/logon/LogonWire.h"
#include "platform/rpc/Rpc.h"
#include "platform/text/Utf16.h"
#include "platform/win32/WinError.h"

namespace platform::lab {

NodeConnection::~NodeConnection() {
    if (m_binding != nullptr) {
        RpcBindingFree(&m_binding);
    }
}

DWORD NodeConnection::Open(std::u16string_view computer) {
    ComputerAddress address;
    DWORD status = FindComputer(computer, address);
    return status == ERROR_SUCCESS ? OpenAt(address) : status;
}

DWORD NodeConnection::OpenAt(const ComputerAddress& address) {
    // Freed first so that opening the same object again does not leave the earlier binding
    // allocated.
    if (m_binding != nullptr) {
        RpcBindingFree(&m_binding);
    }
    m_address = address;
    std::u16string protseq = u"ncacn_ip_tcp";
    std::u16string host = ToUtf16(m_address.host);
    std::u16string port = ToUtf16(std::to_string(m_address.port));
    RPC_WSTR text = nullptr;
    RPC_STATUS composed =
        RpcStringBindingComposeW(nullptr, protseq.data(), host.data(), port.data(), nullptr, &text);
    if (composed != RPC_S_OK) {
        return static_cast<DWORD>(composed);
    }
    RPC_STATUS bound = RpcBindingFromStringBindingW(text, &m_binding);
    // The string binding is freed whether or not binding succeeded; the status returned is that of
    // the binding.
    RpcStringFreeW(&text);
    return static_cast<DWORD>(bound);
}

RPC_STATUS NodeConnection::LimitCallTime(DWORD milliseconds) {
    return m_binding == nullptr ? RPC_S_INVALID_BINDING
                                : RpcBindingSetOption(m_binding, RPC_C_OPT_CALL_TIMEOUT, milliseconds);
}

RPC_STATUS NodeConnection::FetchChallenge(logon::Challenge& challenge) {
    // Built once and kept for the process, because the logon interface record does not change
    // between calls.
    static const RPC_CLIENT_INTERFACE kLogon = ClientInterface(logon::kLogonInterfaceId);
    logon::ChallengeReply reply;
    RPC_STATUS status = Call(kLogon, logon::kGetChallenge, wire::NoFields{}, reply);
    // A reply that arrives but carries a failing status becomes the call's status, so callers test
    // only one value.
    if (status == RPC_S_OK && reply.status != ERROR_SUCCESS) {
        status = static_cast<RPC_STATUS>(reply.status);
    }
    if (status == RPC_S_OK) {
        challenge = reply.challenge;
    }
    return status;
}

RPC_STATUS NodeConnection::Prove(logon::Proof& proof) {
    logon::Challenge challenge;
    RPC_STATUS status = FetchChallenge(challenge);
    if (status == RPC_S_OK) {
        // The proof is made for the address this connection opened, so the answer fits that
        // computer's challenge.
        proof = logon::MakeProof(m_address, challenge);
    }
    return status;
}

bool IsUnreachable(DWORD status) {
    // ERROR_BAD_NETPATH is included, so a name that the lab does not know counts as a computer
    // that is not there.
    switch (status) {
    case ERROR_BAD_NETPATH:
    case RPC_S_SERVER_UNAVAILABLE:
    case RPC_S_CALL_FAILED:
    case RPC_S_CALL_FAILED_DNE:
    case RPC_S_COMM_FAILURE:
    case RPC_S_UNKNOWN_IF:
        return true;
    default:
        return false;
    }
}

} // namespace platform::lab
