// The logon authority: challenge and response over the password hash, one answer a challenge,
// administrators told apart from other accounts.
#include "ntsim/node/logon/LogonAuthority.h"
#include "platform/clock/Clock.h"
#include "platform/lab/LabNetwork.h"
#include "platform/logon/LogonProof.h"
#include "platform/text/Utf16.h"
#include "platform/win32/WinError.h"

#include <gtest/gtest.h>

namespace {

namespace logon = platform::logon;
using ntsim::node::Caller;

// Each test builds its own LogonAuthority for NODE1 from this network and key, so challenges
// issued in one test are unknown to the next.
class Logon : public testing::Test {
protected:
    Logon() {
        m_network.computers = {{"NODE1", "", "127.0.0.1", 1, ""}, {"NODE2", "", "127.0.0.1", 2, ""}};
        // Administrator belongs to TARNDOM and lists NODE1 in its last field, while Operator has
        // neither; the tests expect only Administrator to be reported as an administrator.
        m_network.accounts = {{"Administrator", "TARNDOM", "right", {"NODE1"}}, {"Operator", "", "op", {}}};
        // The SYSTEM account proves itself with this key rather than a password hash, so the tests
        // compute its response with the same key the authority is built with.
        m_machineKey.fill(7);
    }

    // What a caller presents for `account` with `password` to `computer`.
    logon::Proof Answer(ntsim::node::LogonAuthority& authority, std::u16string account,
                        std::u16string_view password, std::u16string_view computer = u"NODE1") {
        // The challenge comes from the authority under test, so each call uses up one fresh
        // challenge and the proof it returns can be answered once.
        logon::Challenge challenge;
        EXPECT_EQ(authority.IssueChallenge(challenge), ERROR_SUCCESS);
        logon::Proof proof{account, challenge.id, {}};
        // The response binds the password hash, the issued challenge, the account text exactly as
        // given and the target computer; the cases below change one of these at a time and expect
        // Authenticate to refuse.
        proof.response = logon::ComputeResponse(logon::PasswordHash(password), challenge, account, computer);
        return proof;
    }

    platform::lab::LabNetwork m_network;
    logon::Digest m_machineKey{};
};

TEST_F(Logon, AcceptsTheRightPasswordAndRefusesTheRest) {
    ntsim::node::LogonAuthority authority(m_network, "NODE1", m_machineKey);
    struct Case {
        const char* what;
        logon::Proof proof;
        DWORD status;
        Caller::Kind kind;
        bool administrator;
    };
    // Computed with the right password but for NODE2, while the authority serves NODE1, so only
    // the computer name is wrong.
    logon::Proof forOtherComputer = Answer(authority, u"Administrator", u"right", u"NODE2");
    // The second case shows the account is matched after its domain prefix is removed and
    // regardless of case; the last shows an empty proof is accepted as an anonymous caller rather
    // than refused.
    Case cases[] = {
        {"administrator", Answer(authority, u"Administrator", u"right"), ERROR_SUCCESS, Caller::Kind::Account,
         true},
        {"domain prefix, other case", Answer(authority, u"tarndom\\ADMINISTRATOR", u"right"), ERROR_SUCCESS,
         Caller::Kind::Account, true},
        {"wrong password", Answer(authority, u"Administrator", u"wrong"), ERROR_LOGON_FAILURE, {}, false},
        {"non-administrator", Answer(authority, u"Operator", u"op"), ERROR_SUCCESS, Caller::Kind::Account,
         false},
        {"unknown account", Answer(authority, u"Nobody", u"right"), ERROR_LOGON_FAILURE, {}, false},
        {"answer made for another computer", forOtherComputer, ERROR_LOGON_FAILURE, {}, false},
        {"null session", logon::Proof{}, ERROR_SUCCESS, Caller::Kind::Anonymous, false},
    };
    for (const Case& c : cases) {
        Caller caller;
        // Preset to the opposite of the expected flag, so a passing case proves Authenticate wrote
        // it rather than leaving the default.
        caller.administrator = !c.administrator;
        EXPECT_EQ(authority.Authenticate(c.proof, caller), c.status) << c.what;
        // The caller is inspected only on success; after a refusal its fields are not part of what
        // is checked.
        if (c.status == ERROR_SUCCESS) {
            EXPECT_EQ(caller.kind, c.kind) << c.what;
            EXPECT_EQ(caller.administrator, c.administrator) << c.what;
        }
    }
}

TEST_F(Logon, ChallengeAnswersOnceAndOnlyOnItsOwnAuthority) {
    ntsim::node::LogonAuthority authority(m_network, "NODE1", m_machineKey);
    logon::Proof proof = Answer(authority, u"Administrator", u"right");
    Caller caller;
    ASSERT_EQ(authority.Authenticate(proof, caller), ERROR_SUCCESS);
    // The first success used up the challenge, so the same proof presented again is refused.
    EXPECT_EQ(authority.Authenticate(proof, caller), ERROR_LOGON_FAILURE); // replayed

    // A second authority with the same network and machine key refuses a challenge issued by the
    // first, so challenges are remembered by each instance and not derived from the key alone.
    ntsim::node::LogonAuthority restarted(m_network, "NODE1", m_machineKey);
    logon::Proof earlier = Answer(authority, u"Administrator", u"right");
    EXPECT_EQ(restarted.Authenticate(earlier, caller), ERROR_LOGON_FAILURE); // issued by the earlier run

    logon::Proof ownNonce = Answer(authority, u"Administrator", u"right");
    // The response is recomputed over a challenge that carries the issued id but a
    // value-initialised nonce, as a caller making up its own would; the authority checks against
    // the nonce it stored for that id.
    ownNonce.response = logon::ComputeResponse(logon::PasswordHash(u"right"), {ownNonce.challengeId, {}},
                                               u"Administrator", u"NODE1");
    EXPECT_EQ(authority.Authenticate(ownNonce, caller), ERROR_LOGON_FAILURE); // not the nonce issued

    const double scale = platform::TimeScale();
    // The previous scale is saved and restored around the wait, so only issuing and sleeping past
    // kChallengeLifetime plus 1000 run at the lowered scale, and the later check meets a challenge
    // older than its lifetime.
    platform::SetTimeScale(0.0001);
    logon::Proof late = Answer(authority, u"Administrator", u"right");
    Sleep(ntsim::node::LogonAuthority::kChallengeLifetime + 1000);
    platform::SetTimeScale(scale);
    EXPECT_EQ(authority.Authenticate(late, caller), ERROR_LOGON_FAILURE); // expired
}

// A caller that asks for challenges as fast as it can takes no other caller's challenge away.
TEST_F(Logon, AFloodOfChallengesDropsNoOtherCallersChallenge) {
    ntsim::node::LogonAuthority authority(m_network, "NODE1", m_machineKey);
    logon::Challenge mine;
    ASSERT_EQ(authority.IssueChallenge(mine), ERROR_SUCCESS);
    // Mine was issued before the whole flood, so if the authority dropped its oldest challenges to
    // make room, mine would be the first lost.
    for (int i = 0; i < 5000; ++i) { // more than a list of outstanding challenges would hold
        logon::Challenge flood;
        ASSERT_EQ(authority.IssueChallenge(flood), ERROR_SUCCESS);
    }
    logon::Proof proof{
        u"Administrator", mine.id,
        logon::ComputeResponse(logon::PasswordHash(u"right"), mine, u"Administrator", u"NODE1")};
    Caller caller;
    EXPECT_EQ(authority.Authenticate(proof, caller), ERROR_SUCCESS);
    EXPECT_EQ(authority.Authenticate(proof, caller), ERROR_LOGON_FAILURE); // still answered once only
}

TEST_F(Logon, SystemAccountUsesTheMachineKey) {
    ntsim::node::LogonAuthority authority(m_network, "NODE1", m_machineKey);
    logon::Challenge challenge;
    ASSERT_EQ(authority.IssueChallenge(challenge), ERROR_SUCCESS);
    // kSystemAccount is answered with the machine key in place of a password hash.
    logon::Proof proof{std::u16string(logon::kSystemAccount), challenge.id,
                       logon::ComputeResponse(m_machineKey, challenge, logon::kSystemAccount, u"NODE1")};
    Caller caller;
    ASSERT_EQ(authority.Authenticate(proof, caller), ERROR_SUCCESS);
    EXPECT_EQ(caller.kind, Caller::Kind::System);
    EXPECT_TRUE(caller.administrator);

    // A key other than the fixture's; a fresh challenge is issued into the same variable because
    // the one above was used up.
    logon::Digest otherKey{};
    ASSERT_EQ(authority.IssueChallenge(challenge), ERROR_SUCCESS);
    proof = {std::u16string(logon::kSystemAccount), challenge.id,
             logon::ComputeResponse(otherKey, challenge, logon::kSystemAccount, u"NODE1")};
    EXPECT_EQ(authority.Authenticate(proof, caller), ERROR_LOGON_FAILURE); // another computer's SYSTEM
}

} // namespace
