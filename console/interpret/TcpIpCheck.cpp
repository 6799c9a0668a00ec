#include "console/interpret/TcpIpCheck.h"

#include "console/interpret/SameSubnet.h"
#include "console/text/ConsoleText.h"
#include "resources/console/StringIds.h"

#include <algorithm>

namespace console::interpret {
namespace {

using Lines = std::vector<std::u16string>;
namespace ids = console_strings;

std::u16string S(UINT id) {
    return ConsoleText(id);
}

void AddPair(Lines& lines, UINT wordId, std::u16string text) {
    lines.push_back(S(wordId));
    lines.push_back(std::move(text));
}

// Three lines: status word, category title and reason.
Lines Failure(UINT reasonId) {
    return {S(ids::kFail), S(ids::kTcpIpConfiguration), S(reasonId)};
}

constexpr std::u16string_view kUnsetAddress = u"0.0.0.0";

// Whether the agent's text ends before the `length` characters the tool printed: the reply
// carries a fixed part of a longer output, and the characters after it are the buffer's NULs.
// One character of slack: a final carriage return of the output is a NUL in the text.
bool IsCut(std::u16string_view text, LONG length) {
    // find_last_not_of returns npos when the text is all NULs, and npos + 1 wraps to 0. Example:
    // length 500 with the last non-NUL at index 449 gives received 450, and 500 > 451, so the text
    // is cut; length 451 falls within the slack and is not cut.
    const std::size_t received = text.find_last_not_of(u'\0') + 1; // 0 when all NULs
    return length > 0 && static_cast<std::size_t>(length) > received + 1;
}

// Where the line of the text's last adapter header starts (the block a cut falls into).
std::size_t LastAdapterStart(std::u16string_view text) {
    // The latest position of any header word wins, so the whole block that the cut falls into is
    // dropped.
    std::size_t header = 0;
    for (const std::u16string_view word : kAdapterHeaders) {
        const std::size_t found = text.rfind(word);
        if (found != std::u16string_view::npos) {
            header = std::max(header, found);
        }
    }
    // Steps back to just after the line break before that header: a header at 120 with a newline
    // at 118 gives 119. When no header is found the result is 0, which trims the text to nothing.
    const std::size_t lineEnd = text.find_last_of(u"\r\n", header);
    return lineEnd == std::u16string_view::npos || header == 0 ? header : lineEnd + 1;
}

// The lines of one adapter; sets `failed` at a failing address or mask.
void AdapterLines(Lines& lines, const AdapterRecord& adapter, bool writeChecks, bool& failed) {
    // Remembered so that a failing address or mask can turn the adapter's heading into AFAIL after
    // its lines are added.
    const std::size_t heading = lines.size();
    AddPair(lines, ids::kGroupPass, adapter.description);
    const std::u16string blank = S(ids::kOneSpace);
    // Addresses and masks are parallel lists: address k takes mask k, so masks must have at least
    // as many entries as addresses.
    for (std::size_t k = 0; k < adapter.addresses.size(); ++k) {
        const std::u16string& address = adapter.addresses[k];
        // An unset address gets no mask line, and the addresses after it are still checked.
        if (address == kUnsetAddress) {
            AddPair(lines, ids::kMessageFail, S(ids::kIpAddress) + blank + address);
            lines[heading] = S(ids::kGroupFail);
            failed = true;
            continue;
        }
        AddPair(lines, ids::kMessagePass, S(ids::kIpAddress) + blank + address);
        const std::u16string& mask = adapter.masks[k];
        if (mask == kUnsetAddress) {
            AddPair(lines, ids::kMessageFail, S(ids::kSubnetMask) + blank + mask);
            lines[heading] = S(ids::kGroupFail);
            failed = true;
        } else {
            AddPair(lines, ids::kMessagePass, S(ids::kSubnetMask) + blank + mask);
        }
    }
    // failed is one flag the caller shares across all adapters, so on node 1 a failure in an
    // earlier adapter drops these lines from every later adapter too.
    if (!writeChecks && failed) {
        return;
    }
    if (adapter.dhcpEnabled) {
        AddPair(lines, ids::kFail, S(ids::kStaticIpAddress));
        AddPair(lines, ids::kMessageFail, S(ids::kNotStatic));
    } else {
        AddPair(lines, ids::kPass, S(ids::kStaticIpAddress));
    }
    // WINS or a gateway makes the adapter a WARN for the private link, with one message for each
    // cause present.
    if (adapter.hasWins || adapter.hasGateway) {
        AddPair(lines, ids::kWarn, S(ids::kPrivateLinkEligible));
        if (adapter.hasWins) {
            AddPair(lines, ids::kMessagePass, S(ids::kWinsSpecified));
        }
        if (adapter.hasGateway) {
            AddPair(lines, ids::kMessagePass, S(ids::kNotSingleSubnet));
        }
    } else {
        AddPair(lines, ids::kPass, S(ids::kPrivateLinkEligible));
    }
}

} // namespace

std::vector<std::u16string> SubnetMaskLines(const std::vector<AdapterRecord>& adapters) {
    Lines findings;
    // Each unordered pair of adapters is compared once, i before j; addresses within the same
    // adapter are never compared.
    for (std::size_t i = 0; i < adapters.size(); ++i) {
        for (std::size_t j = i + 1; j < adapters.size(); ++j) {
            const AdapterRecord& first = adapters[i];
            const AdapterRecord& second = adapters[j];
            for (std::size_t a = 0; a < first.addresses.size(); ++a) {
                for (std::size_t b = 0; b < second.addresses.size(); ++b) {
                    const std::u16string& x = first.addresses[a];
                    const std::u16string& y = second.addresses[b];
                    if (SameSubnet(x, y, second.masks[b]) || SameSubnet(y, x, first.masks[a])) {
                        findings.push_back(S(ids::kSubnetProblem) + x + S(ids::kAndIp) + y);
                    }
                }
            }
        }
    }
    if (findings.empty()) {
        return {S(ids::kGroupPass), S(ids::kVerifySubnetMasks)};
    }
    // A WARN heading, followed by one message pair per finding.
    Lines lines{S(ids::kGroupWarn), S(ids::kVerifySubnetMasks)};
    for (std::u16string& finding : findings) {
        AddPair(lines, ids::kMessageWarn, std::move(finding));
    }
    return lines;
}

TcpIpReport TcpIpLines(RPC_STATUS status, const std::u16string& text, LONG length, int nodeNumber) {
    TcpIpReport report;
    switch (status) {
    case 0:
        break;
    case 2:
        report.lines = Failure(ids::kTcpIpNotRunning);
        return report;
    case 3:
        report.lines = Failure(ids::kTcpIpNotBound);
        return report;
    default:
        // Any status other than 0, 2 or 3 is reported as the tool not being found, in four lines.
        report.lines = {S(ids::kFail), S(ids::kTcpIpConfiguration), S(ids::kCannotFindIpconfig),
                        S(ids::kTcpIpNotRunning)};
        return report;
    }
    // The usable length is the reported length clamped to 0..kIpConfigCapacity and then to the
    // text's size: a length of 12000 gives 10000, and -5 gives 0.
    const std::size_t usable = std::min<std::size_t>(
        {static_cast<std::size_t>(std::clamp<LONG>(length, 0, kIpConfigCapacity)), text.size()});
    std::u16string_view configuration(text.data(), usable);
    // IsCut gets the unclamped length, so a report longer than the capacity always counts as cut.
    if (IsCut(configuration, length)) {
        configuration = configuration.substr(0, LastAdapterStart(configuration));
        report.parsed.textCut = true;
    }
    // Each header word gets its own parsing pass, and every pass adds to the same report.parsed.
    for (const std::u16string_view header : kAdapterHeaders) {
        ParseAdapters(header, configuration, report.parsed);
    }
    const std::vector<AdapterRecord>& adapters = report.parsed.adapters;
    if (adapters.empty()) {
        report.lines = Failure(ids::kTcpIpNotBound);
        return report;
    }
    // Reaching the address limit replaces the whole category with a single WARN.
    if (report.parsed.addressLimitMet) {
        report.lines = {S(ids::kWarn), S(ids::kTcpIpConfiguration), S(ids::kAddressLimit)};
        return report;
    }
    Lines& lines = report.lines;
    lines = {std::u16string(), S(ids::kTcpIpConfiguration)};
    if (report.parsed.adaptersLeftOut) {
        AddPair(lines, ids::kWarn, S(ids::kAdaptersLeftOut));
    }
    if (report.parsed.textCut) {
        AddPair(lines, ids::kWarn, S(ids::kAdaptersCut));
    }
    bool failed = false;
    for (const AdapterRecord& adapter : adapters) {
        // Node 1 passes false, so its later adapters lose their check lines once failed is set.
        AdapterLines(lines, adapter, nodeNumber != 1, failed);
    }
    // END closes the adapter table; the subnet lines go into their own vector rather than after
    // it.
    lines.push_back(S(ids::kEndMarker));
    bool subnetFinding = false;
    if (adapters.size() > 1) {
        report.subnetLines = SubnetMaskLines(adapters);
        // SubnetMaskLines always returns at least two lines, so front() always exists.
        subnetFinding = report.subnetLines.front() == S(ids::kGroupWarn);
    }
    // FAIL outranks WARN, which outranks PASS; failed is set only by an unset address or mask.
    if (failed) {
        lines[0] = S(ids::kFail);
    } else if (subnetFinding || report.parsed.adaptersLeftOut || report.parsed.textCut) {
        lines[0] = S(ids::kWarn);
    } else {
        lines[0] = S(ids::kPass);
    }
    return report;
}

} // namespace console::interpret
