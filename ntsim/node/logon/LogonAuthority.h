#pragma once
// A computer's logon authority: it issues one-time challenges, checks the answers against the
// lab's accounts (and the computer's own SYSTEM account), and says whether the caller may
// administer this computer.
//
// Challenges are not stored: a challenge's id carries its time of issue and a sequence number,
// and its nonce is derived from the id with a secret of this run, so the authority recognises
// its own challenges without keeping them. However many challenges anyone asks for, none is
// dropped; only the challenges answered successfully are recorded, until they expire, so that
// an answer cannot be replayed. The server sides of the families ask it about every caller: the
// service control manager and the pipe router of the computer, its registry, shares, files and
// event log.
#include "platform/lab/LabNetwork.h"
#include "platform/logon/LogonProof.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace ntsim::node {

struct Caller {
    enum class Kind { Anonymous, Account, System };
    Kind kind = Kind::Anonymous;
    std::string account;        // the lab account's name (empty for anonymous and SYSTEM)
    bool administrator = false; // may administer this computer
};

// What the families demand of a caller: ERROR_SUCCESS, or ERROR_ACCESS_DENIED.
DWORD RequireSignedIn(const Caller& caller);      // anyone but an anonymous caller
DWORD RequireAdministrator(const Caller& caller); // an administrator of this computer

class LogonAuthority {
public:
    // `machineKey`: the key of the computer's SYSTEM account.
    LogonAuthority(const platform::lab::LabNetwork& network, std::string computer,
                   platform::logon::Digest machineKey);

    // ERROR_NOT_ENOUGH_MEMORY only when the system has no random numbers to give.
    DWORD IssueChallenge(platform::logon::Challenge& out);

    // A null session (empty account) is an anonymous caller. Otherwise the challenge must be
    // one this authority issued, not answered successfully before and not older than
    // kChallengeLifetime; the account must exist and the response match its password: else
    // ERROR_LOGON_FAILURE.
    DWORD Authenticate(const platform::logon::Proof& proof, Caller& out);

    bool IsAdministrator(std::string_view account) const;

    static constexpr DWORD kChallengeLifetime = 60000; // program milliseconds

private:
    // The nonce of the challenge `id`, as only this run of the authority can make it.
    platform::logon::Nonce NonceOf(std::uint64_t id) const;
    // Checks the response to `challenge` against the account's key (the machine key for SYSTEM).
    DWORD Verify(const platform::logon::Proof& proof, const platform::logon::Challenge& challenge,
                 Caller& out) const;
    // Records a successful answer to `id`; false when it was answered before.
    bool RecordAnswer(std::uint64_t id, DWORD now);

    const platform::lab::LabNetwork& m_network;
    std::string m_computer;
    platform::logon::Digest m_machineKey;
    platform::logon::Digest m_secret{}; // random for each run: earlier runs' challenges fail
    std::atomic<std::uint32_t> m_sequence{0};
    std::mutex m_mutex;
    std::map<std::uint64_t, DWORD> m_answered; // challenge id -> its time of issue
};

} // namespace ntsim::node
