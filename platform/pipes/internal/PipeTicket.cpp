/*
 * Builds and checks pipe tickets. MakePipeTicket writes the registration, a fresh random nonce and
 * the optional account in little-endian order, then appends an HMAC-SHA-256 under the pipe secret.
 * PipeTicketChecker::Check reverses this in a fixed order: size and layout first, then the seal,
 * then the registration, and last the nonce, which it records so the same ticket is refused a
 * second time. The nonce memory is bounded and forgets its oldest entries first.
 */
#include "platform/pipes/internal/PipeTicket.h"

#include <algorithm>

namespace platform {
namespace {

// registration (8, little-endian) | nonce (16) | has account (1) | account length in
// characters (2) | account, UTF-16LE | HMAC-SHA-256 over everything before it (32)
constexpr std::size_t kFixedPart = 8 + 16 + 1 + 2;
constexpr std::size_t kMacSize = 32;
// (1024 - 27 - 32) / 2 = 482 characters, so the two-byte length field always fits.
constexpr std::size_t kMaxAccount = (kMaxPipeTicket - kFixedPart - kMacSize) / 2;

} // namespace

std::vector<std::uint8_t> MakePipeTicket(const PipeSecret& secret, std::uint64_t registration,
                                         const PipeOpener& opener) {
    // A missing account and an empty one both encode zero characters; only the has-account byte
    // tells them apart.
    std::u16string account = opener.account.value_or(u"");
    if (account.size() > kMaxAccount) {
        return {};
    }
    std::vector<std::uint8_t> ticket;
    for (int i = 0; i < 8; ++i) {
        ticket.push_back(static_cast<std::uint8_t>(registration >> (8 * i)));
    }
    std::uint8_t nonce[16];
    if (!logon::RandomBytes(nonce, sizeof nonce)) {
        return {};
    }
    ticket.insert(ticket.end(), nonce, nonce + sizeof nonce);
    ticket.push_back(opener.account ? 1 : 0);
    ticket.push_back(static_cast<std::uint8_t>(account.size()));
    ticket.push_back(static_cast<std::uint8_t>(account.size() >> 8));
    for (char16_t c : account) {
        ticket.push_back(static_cast<std::uint8_t>(c));
        ticket.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    logon::Digest mac = logon::HmacSha256(secret, ticket);
    ticket.insert(ticket.end(), mac.begin(), mac.end());
    return ticket;
}

bool PipeTicketChecker::Check(std::span<const std::uint8_t> ticket, PipeOpener& opener) {
    // The 59-byte minimum guarantees that bytes 24 to 26 exist before they are read.
    if (ticket.size() < kFixedPart + kMacSize || ticket.size() > kMaxPipeTicket) {
        return false;
    }
    std::size_t accountLength = ticket[25] | (static_cast<std::size_t>(ticket[26]) << 8);
    // The size must match the declared length exactly. For example, a 3-character account gives 27
    // + 6 + 32 = 65 bytes. The flag byte may only be 0 or 1.
    if (ticket.size() != kFixedPart + 2 * accountLength + kMacSize || ticket[24] > 1) {
        return false;
    }
    std::span<const std::uint8_t> body = ticket.first(ticket.size() - kMacSize);
    logon::Digest sent{};
    std::copy_n(ticket.begin() + static_cast<std::ptrdiff_t>(body.size()), kMacSize, sent.begin());
    // The seal is verified before any field is trusted.
    if (!logon::DigestsEqual(logon::HmacSha256(m_secret, body), sent)) {
        return false;
    }
    std::uint64_t registration = 0;
    for (int i = 0; i < 8; ++i) {
        registration |= static_cast<std::uint64_t>(ticket[i]) << (8 * i);
    }
    if (registration != m_registration) {
        return false;
    }
    Nonce nonce;
    std::copy_n(ticket.begin() + 8, nonce.size(), nonce.begin());
    {
        std::lock_guard lock(m_mutex);
        // A nonce is recorded only after the seal and registration pass, so refused tickets take
        // no room. A repeated nonce is refused here.
        if (!m_seen.insert(nonce).second) {
            return false;
        }
        m_order.push_back(nonce);
        // The oldest nonce is dropped, keeping both the set and the queue at no more than 4096
        // entries.
        if (m_order.size() > kRememberedNonces) {
            m_seen.erase(m_order.front());
            m_order.pop_front();
        }
    }
    // With the flag at 0 the opener stays a null session, and any account bytes are ignored.
    opener.account.reset();
    if (ticket[24] == 1) {
        std::u16string account(accountLength, u'\0');
        for (std::size_t i = 0; i < accountLength; ++i) {
            account[i] =
                static_cast<char16_t>(ticket[kFixedPart + 2 * i] | (ticket[kFixedPart + 2 * i + 1] << 8));
        }
        opener.account = std::move(account);
    }
    return true;
}

} // namespace platform
