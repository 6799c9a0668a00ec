/*
 * Turns procedure 6's answer into a node's two Domain lines. DomainCheck hands the agent two
 * zeroed reply buffers and the other node's name, then passes the status and both returned names
 * to InterpretDomain. InterpretDomain picks the second line's text by status and writes the status
 * word at index 0 and that text at index 1 of the node's Domain category.
 */
#include "console/interpret/DomainCheck.h"

#include "agent/include/NodeAgentClient.h"
#include "console/interpret/AgentText.h"
#include "console/store/StoreLine.h"
#include "console/text/ConsoleText.h"
#include "platform/win32/WinError.h"
#include "resources/console/StringIds.h"

#include <array>

namespace console::interpret {
namespace {

constexpr std::size_t kDomainLines = 2;

// Procedure 6's findings.
enum DomainResult : RPC_STATUS {
    kSameDomain = 0,
    kDomainUnreadable = 1,
    kNotInDomain = 2,
    kOtherNodeSilent = 3,
    kOtherDomain = 4,
};

} // namespace

void InterpretDomain(RPC_STATUS status, const std::u16string& domain, const std::u16string& otherDomain,
                     const std::u16string& otherNode, int node, store::StagingArrays& staging) {
    store::ReportLines* lines = staging.Lines(node, store::StagingArray::Domain);
    // A node with no Domain category in the staging arrays gets nothing written.
    if (lines == nullptr) {
        return;
    }
    std::u16string text;
    // Only kSameDomain passes. Statuses 1 to 4 and any other value fail, each with its own text.
    switch (status) {
    case kSameDomain:
        text = domain;
        break;
    case kDomainUnreadable:
        text = ConsoleText(console_strings::kDomainUnreadable);
        break;
    case kNotInDomain:
        text = ConsoleText(console_strings::kNotInDomain);
        break;
    case kOtherNodeSilent:
        // The fixed text is followed by the other node's name. For kOtherDomain, the name that
        // follows is the other node's domain instead.
        text = ConsoleText(console_strings::kOtherNodeSilent) + otherNode;
        break;
    case kOtherDomain:
        text = ConsoleText(console_strings::kDomainMismatch) + otherDomain;
        break;
    default: // also a call that failed
        text = ConsoleText(console_strings::kOtherNodeNotInDomain);
        break;
    }
    const UINT word = status == kSameDomain ? console_strings::kPass : console_strings::kFail;
    // Both writes give the same two-line total: the word goes at index 0 and the text at index 1.
    store::StoreLineIndexReset(*lines, ConsoleText(word), 0, kDomainLines);
    store::StoreLineIndexReset(*lines, std::move(text), 1, kDomainLines);
}

void DomainCheck(handle_t binding, const std::u16string& otherNode, int node, store::StagingArrays& staging) {
    // Value-initialised, so a buffer the agent never writes to reads as an empty name.
    std::array<WCHAR, nodeagent::kDomainChars> domain{};
    std::array<WCHAR, nodeagent::kOtherDomainChars> otherDomain{};
    // With no other node the agent consults none; an empty name would make it wait for one.
    const RPC_STATUS status =
        nodeagent::CheckDomain(binding, otherNode.empty() ? nullptr : otherNode.c_str(), domain.data(),
                               nodeagent::kDomainChars, otherDomain.data(), nodeagent::kOtherDomainChars);
    InterpretDomain(status, AgentText(domain), AgentText(otherDomain), otherNode, node, staging);
}

} // namespace console::interpret
