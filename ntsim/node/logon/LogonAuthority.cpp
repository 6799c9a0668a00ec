/*
 * Authenticates callers against challenges it never stores. Each id packs the tick count of issue
 * with a sequence number, and the nonce is recomputed from the id with the run's random secret.
 * Authenticate rejects ids of the wrong age, rebuilds the challenge and lets Verify compare the
 * response with one computed from the account's key. Only after that does it record the id in
 * m_answered, so a second use fails. RequireSignedIn and RequireAdministrator turn the resulting
 * Caller into access decisions.
 */
#include "ntsim/node/logon/LogonAuthority.h"

#include "platform/clock/Clock.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/Utf16.h"
#include "platform/win32/WinError.h"

namespace ntsim::node {

namespace logon = platform::logon;

DWORD RequireSignedIn(const Caller& caller) {
    return caller.kind == Caller::Kind::Anonymous ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

DWORD RequireAdministrator(const Caller& caller) {
    return caller.administrator ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

namespace {

// A challenge id: the program time of issue in the high half, a sequence number in the low.
std::uint64_t ChallengeId(DWORD issuedAt, std::uint32_t sequence) {
    // For example, issue at tick 0x1234 with sequence 5 gives id 0x0000123400000005.
    return std::uint64_t{issuedAt} << 32 | sequence;
}

DWORD IssuedAt(std::uint64_t id) {
    return static_cast<DWORD>(id >> 32);
}

} // namespace

LogonAuthority::LogonAuthority(const platform::lab::LabNetwork& network, std::string computer,
                               logon::Digest machineKey)
    : m_network(network), m_computer(std::move(computer)), m_machineKey(machineKey) {
    // Without random numbers the secret stays zero and IssueChallenge refuses to work.
    static_cast<void>(logon::RandomBytes(m_secret.data(), m_secret.size()));
}

logon::Nonce LogonAuthority::NonceOf(std::uint64_t id) const {
    // The secret is the key, and a fixed account name with an empty computer is used, so the same
    // id always yields the same nonce within a run.
    return logon::ComputeResponse(m_secret, logon::Challenge{id, {}}, u"CHALLENGE", u"");
}

DWORD LogonAuthority::IssueChallenge(logon::Challenge& out) {
    if (m_secret == logon::Digest{}) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    // The sequence counter is atomic, so concurrent calls get distinct ids without taking the
    // mutex.
    std::uint64_t id = ChallengeId(GetTickCount(), m_sequence.fetch_add(1));
    out = logon::Challenge{id, NonceOf(id)};
    return ERROR_SUCCESS;
}

bool LogonAuthority::RecordAnswer(std::uint64_t id, DWORD now) {
    std::lock_guard lock(m_mutex);
    // Expired ids are purged on each call, so m_answered holds only ids issued within
    // kChallengeLifetime. emplace returns false for an id already present.
    std::erase_if(m_answered, [now](const auto& entry) { return now - entry.second > kChallengeLifetime; });
    return m_answered.emplace(id, IssuedAt(id)).second;
}

DWORD LogonAuthority::Authenticate(const logon::Proof& proof, Caller& out) {
    if (proof.account.empty()) {
        out = Caller{};
        return ERROR_SUCCESS;
    }
    DWORD now = GetTickCount();
    // Unsigned subtraction makes a future id look ancient. For example, now 1000 and issued 2000
    // give about 4.29e9, far past the 60000 limit.
    if (m_secret == logon::Digest{} || now - IssuedAt(proof.challengeId) > kChallengeLifetime) {
        return ERROR_LOGON_FAILURE; // expired, or an id from the future: not one of ours
    }
    logon::Challenge challenge{proof.challengeId, NonceOf(proof.challengeId)};
    Caller caller;
    DWORD status = Verify(proof, challenge, caller);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    // Recording comes after Verify, so a wrong answer leaves the challenge open for a correct one
    // within its lifetime.
    if (!RecordAnswer(proof.challengeId, now)) {
        return ERROR_LOGON_FAILURE; // replayed
    }
    out = caller;
    return ERROR_SUCCESS;
}

DWORD LogonAuthority::Verify(const logon::Proof& proof, const logon::Challenge& challenge,
                             Caller& out) const {
    std::u16string computer = platform::ToUtf16(m_computer);
    // SYSTEM is matched in any letter case, checked against the machine key rather than the lab
    // accounts, and is always an administrator.
    if (platform::EqualsIgnoreCase(proof.account, logon::kSystemAccount)) {
        if (!logon::DigestsEqual(proof.response,
                                 logon::ComputeResponse(m_machineKey, challenge, proof.account, computer))) {
            return ERROR_LOGON_FAILURE;
        }
        out = Caller{Caller::Kind::System, "", true};
        return ERROR_SUCCESS;
    }
    // An account name that does not convert to UTF-8 is treated like an unknown account.
    std::optional<std::string> name = platform::Utf16ToUtf8(proof.account);
    const platform::lab::AccountDef* account = name ? m_network.FindAccount(*name) : nullptr;
    if (account == nullptr) {
        return ERROR_LOGON_FAILURE;
    }
    // The key is derived from the stored password on each attempt. The expected response also
    // takes in the account name and this computer's name.
    logon::Digest key = logon::PasswordHash(platform::ToUtf16(account->password));
    if (!logon::DigestsEqual(proof.response,
                             logon::ComputeResponse(key, challenge, proof.account, computer))) {
        return ERROR_LOGON_FAILURE;
    }
    out = Caller{Caller::Kind::Account, account->name, m_network.Administers(*account, m_computer)};
    return ERROR_SUCCESS;
}

bool LogonAuthority::IsAdministrator(std::string_view account) const {
    // SYSTEM counts as an administrator by name alone. Any other name must be a lab account that
    // administers this computer.
    if (platform::EqualsIgnoreCase(account, "SYSTEM")) {
        return true;
    }
    const platform::lab::AccountDef* found = m_network.FindAccount(account);
    return found != nullptr && m_network.Administers(*found, m_computer);
}

} // namespace ntsim::node
