// Procedure 6: the computer's primary domain from its local security policy and, in a two-node
// run, the other node's domain name through the console's mailbox. Both nodes post their own
// name first (an empty message when they have none, so that the other node does not wait for
// it), then a node with a domain fetches the other's name and compares the two exactly.
#include "agent/coordination/RelayExchange.h"
#include "agent/endpoint/NodeKey.h"
#include "agent/endpoint/ProbeOperations.h"
#include "platform/lsa/Lsa.h"
#include "platform/registry/RegistryData.h"
#include "platform/text/WideString.h"

#include <algorithm>
#include <string>
#include <vector>

namespace agent::probes {
namespace {

using coordination::kDomainCapacity;
using coordination::kDomainTag;

enum DomainResult : RPC_STATUS {
    kSameDomain = 0,
    kUnreadable = 1,
    kNotMember = 2,
    kPeerSilent = 3,
    kOtherDomain = 4,
    kPeerWithoutDomain = 5,
};

class PrimaryDomainInfo {
public:
    ~PrimaryDomainInfo() {
        if (m_info != nullptr) {
            LsaFreeMemory(m_info);
        }
    }
    PVOID* Receive() { return reinterpret_cast<PVOID*>(&m_info); }
    const POLICY_PRIMARY_DOMAIN_INFO* operator->() const { return m_info; }

private:
    PPOLICY_PRIMARY_DOMAIN_INFO m_info = nullptr;
};

NTSTATUS QueryPrimaryDomain(PrimaryDomainInfo& info) {
    LSA_OBJECT_ATTRIBUTES attributes{};
    LSA_HANDLE policy = nullptr;
    NTSTATUS status = LsaOpenPolicy(nullptr, &attributes, POLICY_VIEW_LOCAL_INFORMATION, &policy);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    status = LsaQueryInformationPolicy(policy, PolicyPrimaryDomainInformation, info.Receive());
    LsaClose(policy);
    return status;
}

// The text of another node's message: its UTF-16 units up to the first NUL; an odd last byte
// is no unit.
std::u16string NameOf(const std::vector<BYTE>& message) {
    std::u16string name;
    for (std::size_t i = 0; i + 1 < message.size(); i += 2) {
        auto unit = static_cast<char16_t>(message[i] | (message[i + 1] << 8));
        if (unit == u'\0') {
            break;
        }
        name.push_back(unit);
    }
    return name;
}

} // namespace

RPC_STATUS CheckDomainMembership(const WCHAR* otherNode, WCHAR* domain, LONG domainSize, WCHAR* otherDomain,
                                 LONG otherDomainSize) {
    const bool withOtherNode = otherNode != nullptr;
    const coordination::RelayExchange exchange(coordination::CallbackRelay(), NodeKey());
    PrimaryDomainInfo info;
    if (QueryPrimaryDomain(info) != STATUS_SUCCESS) {
        if (withOtherNode) {
            exchange.Post(kDomainTag, {});
        }
        return kUnreadable;
    }
    if (info->Sid == nullptr) {
        if (withOtherNode) {
            exchange.Post(kDomainTag, {});
        }
        return kNotMember;
    }
    const std::u16string name(info->Name.Buffer, info->Name.Length / sizeof(WCHAR));
    platform::CopyText(domain, static_cast<std::size_t>(std::max<LONG>(domainSize, 0)), name);
    if (!withOtherNode) {
        return kSameDomain;
    }
    exchange.Post(kDomainTag, platform::StringData(name)); // the name and its NUL
    std::vector<BYTE> received;
    if (!exchange.Fetch(kDomainTag, kDomainCapacity, received)) {
        return kPeerSilent;
    }
    if (received.empty()) {
        return kPeerWithoutDomain;
    }
    const std::u16string otherName = NameOf(received);
    if (otherName == name) {
        return kSameDomain;
    }
    platform::CopyText(otherDomain, static_cast<std::size_t>(std::max<LONG>(otherDomainSize, 0)), otherName);
    return kOtherDomain;
}

} // namespace agent::probes
